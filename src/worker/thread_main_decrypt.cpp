// Decrypting an encrypted program file into the user's program image.
#include <QFileInfo>
#include <QMetaMethod>

#include <algorithm>

#include "config/report_colours.h"
#include "image/image_buffer.h"
#include "image/image_crc.h"
#include "packages/sdf_file.h"
#include "worker/request_scope.h"
#include "worker/thread_main.h"

void thread_main::slot_decrypt(uint keydata, QString file_open_path, QString file_type)
{
    RequestScope request(*this);
    const QColor red = report_colour(ReportKind::error);
    USB &usb = m_link.usb();
    usb.set_timeouts(5000, 5000);
    if (!usb.open()) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/connection_error"), red);
        return request.fail();
    }
    if (file_type != QLatin1String("sdf"))
        return;

    SdfFile decoded;
    const SdfRead read = read_sdf_file(file_open_path, keydata, decoded);
    if (read != SdfRead::ok) {
        // After a wrong key the image held before is not the file's: it must not be
        // downloaded in its place.
        if (read == SdfRead::wrong_key)
            main_image.state = IMAGE_FORMAT_ERROR;
        print_key(sdf_read_problem_key(read), red);
        return request.fail(RequestOutcome::refused);
    }
    if (!main_image.data)
        return request.fail();
    install_sdf_program(decoded, main_image);
    main_image.file_name = QFileInfo(file_open_path).fileName();
    compute_image_crcs(main_image, m_chip.Crcsign);

    // The receiver owns the copy; with nobody to receive it, it is not made.
    if (!isSignalConnected(QMetaMethod::fromSignal(&thread_main::signal_encryption_data)))
        return;
    auto *header = new unsigned char[SDF_OVERHEAD];
    std::copy(decoded.header.begin(), decoded.header.end(), header);
    emit signal_encryption_data(header, file_open_path);
}
