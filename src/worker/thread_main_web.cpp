// Web burn files: the version description and the burn file from the burn-file service,
// loaded into the image and handed to the window for the download. Also the network
// plumbing that the software update shares.
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QUrl>

#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "config/chip_settings.h"
#include "config/ini_file.h"
#include "config/report_colours.h"
#include "config/user_paths.h"
#include "image/hex_parser.h"
#include "image/image_buffer.h"
#include "image/program_load.h"
#include "net/http_fetch.h"
#include "net/network_errors.h"
#include "net/web_urls.h"
#include "worker/request_scope.h"
#include "worker/thread_main.h"

QNetworkAccessManager &thread_main::network()
{
    // Made on first use, in the worker's own thread, where its replies are handled.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return *m_network;
}

bool thread_main::fetch_pending() const
{
    // Until its handler took it: a fetch that ended may still have its end to report.
    return !m_fetch.isNull();
}

HttpFetch *thread_main::start_fetch(const QString &url, qint64 max_bytes, QIODevice *sink, QCryptographicHash *hash)
{
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty())
        return nullptr;
    m_fetch = new HttpFetch(network(), address, max_bytes, m_transfer_timeout_ms, sink, hash, this);
    return m_fetch;
}

HttpFetch *thread_main::take_fetch()
{
    HttpFetch *fetch = m_fetch;
    m_fetch = nullptr;
    if (fetch)
        fetch->deleteLater();
    return fetch;
}

QString thread_main::fetch_error_text(const HttpFetch &fetch) const
{
    if (fetch.end() == FetchEnd::too_large)
        return text(QStringLiteral("MESSAGEBOX/web_too_large"));
    return network_error_text(fetch.network_error(), m_english, text(QStringLiteral("MESSAGEBOX/web_error")));
}

QString thread_main::web_setting(const char *key) const
{
    // The site's addresses are read when used, so that an edited configuration counts.
    const auto conf = open_ini(m_conf_path);
    return setting_text(*conf, QLatin1String(key)).trimmed();
}

QString thread_main::literal(const char *chinese, const char *english) const
{
    return QString::fromUtf8(m_english ? english : chinese);
}

void thread_main::end_web_request(RequestScope &request, const QString &tip)
{
    m_web_request_busy = false;
    emit signal_web_dialog_error_tip(tip);
    emit signal_web_file_bar(0);
    request.fail();
}

namespace {

const char *const url_web_files_chinese =
    "URL错误，请检查安装目录ALL_conf_msg.ini文件URL_web_files是否正确或联系上位机开发人员";
const char *const url_web_files_english = "URL error，please check if the installation directory ALL_conf_msg.ini "
                                          "file URL_web_files is correct or contact the upper computer developer";

} // namespace

bool thread_main::start_web_files_request(RequestScope &request, const std::function<QString(const QString &)> &url_for,
                                          qint64 max_bytes, void (thread_main::*handler)())
{
    const QString setting = web_setting("WebSetting/URL_web_files");
    if (setting.isEmpty()) {
        end_web_request(request, literal(url_web_files_chinese, url_web_files_english));
        return false;
    }
    HttpFetch *fetch = start_fetch(url_for(setting), max_bytes);
    if (!fetch) {
        end_web_request(request, literal("URL为空,上位机错误，请联系上位机开发人员",
                                         "URL is empty,upper computer error,please continue to develop"));
        return false;
    }
    connect(fetch, &HttpFetch::finished, this, handler);
    request.continue_later();
    return true;
}

// The burn count goes with the burn-file request.
void thread_main::slot_web_files(int version_id, int, QString usr_name, QString password)
{
    RequestScope request(*this);
    if (fetch_pending())
        return end_web_request(request, text(QStringLiteral("MESSAGEBOX/web_error")));
    m_web_version.reset();
    const auto url_for = [&](const QString &setting) {
        return version_url(setting, version_id, usr_name, password, m_version_counter++);
    };
    // A connection made for the chip of the reply must not load family firmware meanwhile:
    // the check follows the burn file.
    if (start_web_files_request(request, url_for, DESCRIPTION_LIMIT, &thread_main::on_version_reply))
        m_web_request_busy = true;
}

void thread_main::on_version_reply()
{
    RequestScope request(*this);
    HttpFetch *fetch = take_fetch();
    if (fetch->end() != FetchEnd::received)
        return end_web_request(request, fetch_error_text(*fetch));
    VersionReply reply;
    switch (parse_version_reply(fetch->body(), reply)) {
    case VersionReplyProblem::none:
        break;
    case VersionReplyProblem::refused:
        return end_web_request(request, text(QStringLiteral("MESSAGEBOX/web_error_id")));
    case VersionReplyProblem::unreadable:
        return end_web_request(request, text(QStringLiteral("MESSAGEBOX/web_reply_invalid")));
    case VersionReplyProblem::address:
        return end_web_request(request, text(QStringLiteral("MESSAGEBOX/web_address_invalid")));
    }
    // The burn file is made for this chip: its settings come from the catalogue, as the
    // window's chip list would load them.
    const auto catalogue = open_ini(compute_user_paths(QCoreApplication::applicationDirPath()).user_chip_file);
    ChipSettings chip;
    if (reply.chip_code.isEmpty() || !load_chip_settings(*catalogue, reply.chip_code, chip))
        return end_web_request(request, text(QStringLiteral("MESSAGEBOX/web_chip_unknown")) + reply.chip_code);
    if (const std::optional<int> chip_type = model_chip_type(reply.chip_code))
        chip.chip_type = *chip_type;
    m_chip = chip;
    m_web_version = reply;
    emit signal_web_file_chip_nane(reply.chip_code);
    emit signal_web_msg_successful(reply.chip_code);
}

void thread_main::slot_hex_web_data(int version_id, int write_number, QString usr_name, QString password,
                                    QString driver_chip_Code)
{
    RequestScope request(*this);
    // Only after a version reply: its settings go with the burn file.
    if (fetch_pending() || !m_web_version)
        return end_web_request(request, text(QStringLiteral("MESSAGEBOX/web_error")));
    const auto url_for = [&](const QString &setting) {
        const QString tag = unique_tag(static_cast<std::uint32_t>(std::time(nullptr)));
        return burn_file_url(setting, usr_name, password, version_id, write_number, driver_chip_Code, m_english, tag,
                             m_burn_file_counter++);
    };
    if (start_web_files_request(request, url_for, HEX_FILE_LIMIT, &thread_main::on_burn_file_reply))
        m_web_burn_count = write_number;
}

void thread_main::on_burn_file_reply()
{
    RequestScope request(*this);
    HttpFetch *fetch = take_fetch();
    if (fetch->end() != FetchEnd::received)
        return end_web_request(request, fetch_error_text(*fetch));
    const VersionReply version = *m_web_version;
    m_web_version.reset();
    m_web_request_busy = false;
    emit signal_web_dialog_ok();

    // Loaded beside the image, which changes only when a usable program arrived.
    std::vector<unsigned char> data(IMAGE_DATA_SIZE);
    ImageBuffer loaded;
    loaded.data = data.data();
    load_program_text(fetch->body(), loaded, m_chip, true);
    loaded.file_name = version.file_name;
    if (!report_image_load(loaded, version.file_name, FileRead{}) || !adopt_web_image(loaded))
        return request.fail();

    web_firmware_check();
    if (m_outcome != RequestOutcome::succeeded)
        return;
    emit signal_web_files_write(version.temp_calibration, version.temp_address, version.fre_calibration,
                                version.fre_address, version.precision, version.accuracy, version.encrypt_burn,
                                m_web_burn_count);
}

bool thread_main::adopt_web_image(const ImageBuffer &loaded)
{
    unsigned char *data = main_image.data;
    if (!data)
        return false;
    std::memcpy(data, loaded.data, IMAGE_DATA_SIZE);
    main_image = loaded;
    main_image.data = data;
    return true;
}

// Hook of the firmware check that follows a web burn file: the connection made for the
// reply's chip skipped the family firmware while the request ran, so it is checked here,
// with what that connection (or an earlier one) learnt, and loaded by the firmware update
// (slot_firmware_update, in its file-loading mode) when it does not suit the chip. A
// programmer that was never connected, or one old enough to be offered a full update at
// its connection, is left alone.
void thread_main::web_firmware_check()
{
    const ProgrammerState &state = m_link.state();
    if (state.firmware_version > 3)
        start_family_firmware_if_unsuited(static_cast<unsigned char>(state.firmware_kind));
}
