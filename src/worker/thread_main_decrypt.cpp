// Decrypting an encrypted program file into the user's program image.
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>

#include <algorithm>

#include "config/report_colours.h"
#include "image/image_buffer.h"
#include "image/image_crc.h"
#include "image/sdf_file.h"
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

    QFile file(file_open_path);
    // A file larger than any program the image holds is no encrypted program file.
    const qint64 largest = qint64(IMAGE_BLANK_SIZE) + SDF_OVERHEAD;
    if (!file.open(QIODevice::ReadOnly)) {
        print_key(QStringLiteral("OPERATION_TIPS/files_not_open"), red);
        return request.fail(RequestOutcome::refused);
    }
    const QByteArray bytes = file.size() > largest ? QByteArray() : file.readAll();
    SdfFile decoded;
    switch (read_sdf(bytes.constData(), std::size_t(bytes.size()), keydata, decoded)) {
    case SdfRead::ok:
        break;
    case SdfRead::wrong_key:
        // The image held before is not the file's: it must not be downloaded in its place.
        main_image.state = IMAGE_FORMAT_ERROR;
        print_key(QStringLiteral("COMMUNICATION_ERROR/key_no"), red);
        return request.fail(RequestOutcome::refused);
    case SdfRead::damaged:
        print_key(QStringLiteral("OPERATION_TIPS/file_sdf_damaged"), red);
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
