// The software update: the update description from the update server, and the offered
// program file, stored beside this program.
#include <QFile>

#include <ctime>

#include "config/report_colours.h"
#include "config/user_paths.h"
#include "net/http_fetch.h"
#include "net/update_description.h"
#include "net/web_urls.h"
#include "platform/c_runtime_rand.h"
#include "worker/request_scope.h"
#include "worker/thread_main.h"

namespace {

// Colour of the error lines that this file prints directly.
const QColor red = report_colour(ReportKind::error);

} // namespace

int thread_main::next_update_counter()
{
    // From a time-seeded start, so that a new run does not ask for what a cache may hold.
    if (!m_update_counter)
        m_update_counter = CRuntimeRand(static_cast<std::uint32_t>(std::time(nullptr))).next();
    // Post-increment returns the current value and then advances it. For example, calls after a
    // seed of 1000 give 1000, 1001, 1002.
    return (*m_update_counter)++;
}

// Runs in two halves: this slot checks preconditions and starts the fetch, and
// slot_download_update_ini_msg_finish handles the reply.
void thread_main::slot_view_update()
{
    RequestScope request(*this);
    // Only one fetch may be pending, so a second check during a download is refused with its own
    // line.
    if (fetch_pending()) {
        emit signal_print_msg(text(QStringLiteral("MESSAGEBOX/web_error")), red);
        return request.fail();
    }
    USB &usb = m_link.usb();
    usb.set_timeouts(5000, 5000);
    // The programmer must be reachable and must accept the host version before the server is
    // asked.
    if (!usb.open()) {
        print_key(QStringLiteral("COMMUNICATION_ERROR/connection_error"), red);
        return request.fail();
    }
    if (!m_link.send_host_version())
        return request.fail();
    const QString setting = web_setting("WebSetting/URL_software");
    if (setting.isEmpty()) {
        emit signal_print_msg(literal("URL错误，请检查安装目录ALL_conf_msg.ini文件URL_software是否正确或联系上位机开发人员",
                                      "URL error，please check if the installation directory ALL_conf_msg.ini file "
                                      "URL_software is correct or contact the upper computer developer"),
                              red);
        // A missing URL setting is reported as refused rather than failed.
        return request.fail(RequestOutcome::refused);
    }
    // The counter goes into the URL. A null result from start_fetch is reported as an empty URL.
    HttpFetch *fetch = start_fetch(update_description_url(setting, next_update_counter()), DESCRIPTION_LIMIT);
    if (!fetch) {
        emit signal_print_msg(literal("URL为空,上位机错误，请联系上位机开发人员",
                                      "URL is empty,upper computer error,please continue to develop"),
                              red);
        return request.fail(RequestOutcome::refused);
    }
    connect(fetch, &HttpFetch::finished, this, &thread_main::slot_download_update_ini_msg_finish);
    // The request stays open until the finished slot runs.
    request.continue_later();
}

void thread_main::slot_download_update_ini_msg_finish()
{
    RequestScope request(*this);
    HttpFetch *fetch = take_fetch();
    // With no fetch left to take, the request ends without being marked failed.
    if (!fetch)
        return;
    if (fetch->end() != FetchEnd::received) {
        emit signal_print_msg(fetch_error_text(*fetch), red);
        return request.fail();
    }
    const UpdateDescription description = read_update_description(fetch->body());
    // A reply without a version group is refused as a whole, and the earlier offer is kept.
    if (!description.has_version_group) {
        print_key(QStringLiteral("UPDATE_TIP/description_invalid"), red);
        return request.fail();
    }
    // Stored so that on_update_program_reply can check the download against this description's
    // name and checksum.
    m_update_offer = description;
    emit signal_update_soft(description.version, description.name, description.description);
}

// The single exit for a failed download. It cancels the save file so that no partial file replaces
// the target, drops the hash, shows the tip only when it is non-empty, resets the progress bar and
// fails the request with the given outcome.
void thread_main::end_update_download(RequestScope &request, const QString &tip, RequestOutcome outcome)
{
    if (m_update_file)
        m_update_file->cancelWriting();
    m_update_file.reset();
    m_update_hash.reset();
    if (!tip.isEmpty())
        emit signal_web_dialog_error_tip(tip);
    emit signal_update_end();
    emit signal_program_bar_start(false);
    request.fail(outcome);
}

namespace {

// Shared by the open, sink and commit failures, so all three read the same to the operator.
const char *const open_failed_chinese = "打开配置文件失败";
const char *const open_failed_english = "Failed to open configuration file";

} // namespace

void thread_main::slot_update_software(QString name)
{
    RequestScope request(*this);
    // Refused without touching the download under way.
    if (fetch_pending()) {
        emit signal_web_dialog_error_tip(text(QStringLiteral("MESSAGEBOX/web_error")));
        return request.fail();
    }
    // The name comes from the server: it may only name a file beside this program.
    if (!plain_file_name(name))
        return end_update_download(request, text(QStringLiteral("UPDATE_TIP/name_refused")) + name,
                                   RequestOutcome::refused);
    // An installed program's folder belongs to the system's package manager: said before
    // the download rather than after it.
    if (!folder_writable(m_program_dir))
        return end_update_download(request, text(QStringLiteral("UPDATE_TIP/folder_read_only")).arg(m_program_dir),
                                   RequestOutcome::refused);
    const QString setting = web_setting("WebSetting/URL_exe_path");
    if (setting.isEmpty())
        return end_update_download(
            request,
            literal("URL错误，请检查安装目录ALL_conf_msg.ini文件URL_exe_path是否正确或联系上位机开发人员",
                    "URL error，please check if the installation directory ALL_conf_msg.ini file URL_exe_path is "
                    "correct or contact the upper computer developer"),
            RequestOutcome::refused);
    // Written aside and put in place only when complete and checked.
    m_update_file = std::make_unique<QSaveFile>(m_program_dir + QLatin1Char('/') + name);
    // Failing to open the file is reported as failed, unlike the refusals above.
    if (!m_update_file->open(QIODevice::WriteOnly))
        return end_update_download(request, literal(open_failed_chinese, open_failed_english),
                                   RequestOutcome::failed);
    // start_fetch receives both the file and the hash, so the checksum is computed over exactly
    // the bytes written.
    m_update_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    HttpFetch *fetch = start_fetch(update_program_url(setting, name, next_update_counter()), UPDATE_PROGRAM_LIMIT,
                                   m_update_file.get(), m_update_hash.get());
    if (!fetch)
        return end_update_download(request,
                                   literal("URL为空,上位机错误，请联系上位机开发人员",
                                           "URL is empty,upper computer error,please continue to develop"),
                                   RequestOutcome::refused);
    // Kept so that the reply handler can match the name against the offer and report it on
    // success.
    m_update_name = name;
    emit signal_program_bar_start(true);
    // Nothing is shown without a known total. For example, 512 of 2048 bytes gives 25; the bound
    // keeps a count beyond the total at 100.
    connect(fetch, &HttpFetch::progress, this, [this](qint64 received, qint64 total) {
        if (total > 0)
            emit signal_program_bar_value(static_cast<int>(qBound<qint64>(0, received * 100 / total, 100)));
    });
    connect(fetch, &HttpFetch::finished, this, &thread_main::on_update_program_reply);
    request.continue_later();
}

void thread_main::on_update_program_reply()
{
    RequestScope request(*this);
    HttpFetch *fetch = take_fetch();
    // A sink end is reported with the same message as a file that could not be opened.
    if (fetch->end() == FetchEnd::sink)
        return end_update_download(request, literal(open_failed_chinese, open_failed_english), RequestOutcome::failed);
    if (fetch->end() != FetchEnd::received) {
        emit signal_print_msg(fetch_error_text(*fetch), red);
        return end_update_download(request, QString(), RequestOutcome::failed);
    }
    // A description that names this file with a checksum vouches for its bytes.
    const QString expected =
        m_update_offer && m_update_offer->name == m_update_name ? m_update_offer->sha256 : QString();
    // toHex yields lowercase digits and the comparison is exact, so the stored checksum only
    // matches when it is written in lowercase.
    if (!expected.isEmpty() && QString::fromLatin1(m_update_hash->result().toHex()) != expected)
        return end_update_download(request, text(QStringLiteral("UPDATE_TIP/checksum_mismatch")),
                                   RequestOutcome::failed);
    // The name is taken before commit and before the reset below.
    const QString path = m_update_file->fileName();
    // Only a successful commit puts the file under its final name; a failed one goes through
    // end_update_download.
    if (!m_update_file->commit())
        return end_update_download(request, literal(open_failed_chinese, open_failed_english), RequestOutcome::failed);
    m_update_file.reset();
    m_update_hash.reset();
    // Execute bits are added to the permissions the file already has; none are removed.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    emit signal_down_soft_successful(m_update_name);
}
