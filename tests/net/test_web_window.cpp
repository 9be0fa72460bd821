// The window's side of the web services: the web-file form with its checks and remembered
// entries, the download of a fetched burn file with the server's settings in the options
// dialog, the whole flow through the local server, and the update dialog with its restart.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

#include "app/mainwindow.h"
#include "config/chip_settings.h"
#include "config/ini_file.h"
#include "image/image_buffer.h"
#include "link/sim_fixture.h"
#include "login/login_flags.h"
#include "net/form_web_files.h"
#include "support/test_home.h"
#include "ui/prompts.h"
#include "web_fixture.h"
#include "worker/thread_main.h"

namespace {

// Runs the event loop until done() holds or ten seconds passed; no sleeping.
template <typename Done>
bool wait_for(Done done)
{
    // processEvents with WaitForMoreEvents blocks until some event arrives, so this repeating 20
    // ms timer keeps events coming and the loop rechecks done() and the ten-second deadline even
    // when nothing else happens.
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer wake_up;
    wake_up.start(20);
    while (!done() && !elapsed.hasExpired(10000))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // done() is checked once more after the loop, so a condition that became true on the last pass
    // still counts as success.
    return done();
}

// Waits until the window reports no requests still pending, so later checks do not race the work
// those requests started.
bool wait_until_idle(MainWindow &w)
{
    return wait_for([&] { return w.requests_pending() == 0; });
}

// Returns the first visible web-file form among the top-level widgets, or nullptr; hidden forms
// are skipped, so a form left closed by an earlier step is never picked.
Form_web_files *shown_form()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<Form_web_files *>(widget); form && form->isVisible())
            return form;
    }
    return nullptr;
}

// Finds a descendant by object name; callers use the result without a check, so the name must
// match the widget's object name exactly.
template <typename T>
T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// All four values are passed as text, so the form's own parsing and checks decide what an empty or
// out-of-range entry means.
void fill_form(Form_web_files &form, const QString &version, const QString &count, const QString &user,
               const QString &password)
{
    child<QLineEdit>(&form, "lineEdit_version")->setText(version);
    child<QLineEdit>(&form, "lineEdit_number")->setText(count);
    child<QLineEdit>(&form, "lineEdit_name")->setText(user);
    child<QLineEdit>(&form, "lineEdit_password")->setText(password);
}

// Loads the named chip's settings from the catalogue beside the executable into current_chip; a
// failed load is recorded as a test failure.
void select_chip(const QString &name)
{
    auto catalogue = open_ini(QCoreApplication::applicationDirPath() + QStringLiteral("/ALL_chip_msg.ini"));
    QVERIFY(load_chip_settings(*catalogue, name, current_chip));
}

// Copies size bytes of the offline flash record starting at offset and returns them as hex; for
// example, offset 163 with size 1 gives "01" when that byte is 1.
QByteArray record_bytes(const MainWindow &w, int offset, int size)
{
    return QByteArray(reinterpret_cast<const char *>(w.offline_buffers().flash_array.data()) + offset, size).toHex();
}

// The window keeps the chosen chip in the shared program file: put it back afterwards.
struct RestoreChip {
    MainWindow &w;
    // The default initializer reads w, which works because w is declared first and is therefore
    // initialized first.
    QVariant saved = w.program_conf()->value(QStringLiteral("MainSetting/current_chip_type"));
    ~RestoreChip() { w.program_conf()->setValue(QStringLiteral("MainSetting/current_chip_type"), saved); }
};

} // namespace

// The fields record what the replaced prompts saw (message boxes, started programs, quits) and
// choose whether a program start succeeds; init resets them before every row.
class TestWebWindow : public QObject {
    Q_OBJECT

    QList<MessageRequest> m_boxes;
    // Paths handed to the program start handler, in call order.
    QStringList m_started;
    int m_quits = 0;
    // Value the start handler returns; only accepted_update_restarts sets it to false.
    bool m_start_works = true;

private slots:
    // Runs before every test function and every data row, so each window starts from fresh login
    // flags and the same replaced prompts.
    void init()
    {
        m_boxes.clear();
        m_started.clear();
        m_quits = 0;
        m_start_works = true;
        login_flags = LoginFlags();
        // Each message box is recorded instead of shown and answered with Yes, so tests can count
        // boxes without blocking.
        set_message_handler([this](const MessageRequest &r) {
            m_boxes << r;
            return QMessageBox::Yes;
        });
        // Records the program asked to start and reports success or failure according to
        // m_start_works.
        set_program_start_handler([this](const QString &program) {
            m_started << program;
            return m_start_works;
        });
        set_quit_handler([this] { ++m_quits; });
        // No programmer: requests that reach the worker end at once.
        SimConfig nobody;
        nobody.index = SIM_NO_DEVICE;
        install_sim(nobody);
    }

    // Clears every handler so no lambda capturing this test's locals outlives it, and marks the
    // shared image as not loaded so the next window does not start with a usable image.
    void cleanup()
    {
        set_message_handler({});
        set_dialog_handler({});
        set_program_start_handler({});
        set_quit_handler({});
        main_image.state = IMAGE_NOT_LOADED;
    }

    // Counts from 1 to 60000 are sent and 0 or 60001 are refused; an empty version, user or
    // password is refused as well.
    void burn_count_in_the_form_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("sent");
        QTest::newRow("count 0") << "12" << "0" << "u" << "p" << false;
        QTest::newRow("count 1") << "12" << "1" << "u" << "p" << true;
        QTest::newRow("count 60000") << "12" << "60000" << "u" << "p" << true;
        QTest::newRow("count 60001") << "12" << "60001" << "u" << "p" << false;
        QTest::newRow("no version") << "" << "5" << "u" << "p" << false;
        QTest::newRow("no user") << "12" << "5" << "" << "p" << false;
        QTest::newRow("no password") << "12" << "5" << "u" << "" << false;
    }
    void burn_count_in_the_form()
    {
        QFETCH(QString, version);
        QFETCH(QString, count);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, sent);
        MainWindow w;
        w.slot_web_files();
        Form_web_files *form = shown_form();
        QVERIFY(form);
        fill_form(*form, version, count, user, password);
        // The spy counts emissions of the form's request signal; a refused entry must emit
        // nothing.
        QSignalSpy requests(form, &Form_web_files::signal_web_files);
        child<QPushButton>(form, "pushButton_ok")->click();
        QCOMPARE(requests.count(), sent ? 1 : 0);
        // Refused silently: no box, no line.
        QVERIFY(m_boxes.isEmpty());
        if (sent) {
            // Version and count reach the signal as integers, user and password as entered text;
            // for the "count 60000" row this is {12, 60000, "u", "p"}.
            QCOMPARE(requests.first(), (QList<QVariant>{version.toInt(), count.toInt(), user, password}));
            // The sent request reaches the worker; init's no-device setup makes it end at once,
            // and waiting here keeps it from running into the next row.
            QVERIFY(wait_until_idle(w));
        }
        // Closing the form keeps shown_form from finding it in later tests.
        form->close();
    }

    void entries_are_remembered_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("password saved") << true;
        QTest::newRow("password not saved") << false;
    }
    // Cancel is clicked rather than OK, so the entries are expected to be stored even when no
    // request is sent.
    void entries_are_remembered()
    {
        QFETCH(bool, save);
        {
            // The first window lives in its own scope and is destroyed before the second one is
            // built, so the second can only see what reached the user configuration file.
            MainWindow w;
            w.slot_web_files();
            Form_web_files *form = shown_form();
            QVERIFY(form);
            fill_form(*form, "12", "300", "user01", "secret");
            child<QCheckBox>(form, "checkBox_save")->setChecked(save);
            child<QPushButton>(form, "pushButton_cancel")->click();
            QVERIFY(!form->isVisible());
            const QString conf = w.paths().user_conf_file;
            // Neither group nor others may read the user configuration file, whether or not the
            // password was saved into it.
            QCOMPARE(QFile::permissions(conf) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
            QFile file(conf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The raw file contents include "secret" only when the save box was checked.
            QCOMPARE(file.readAll().contains("secret"), save);
        }
        MainWindow again;
        again.slot_web_files();
        Form_web_files *form = shown_form();
        QVERIFY(form);
        QCOMPARE(child<QLineEdit>(form, "lineEdit_version")->text(), QStringLiteral("12"));
        QCOMPARE(child<QLineEdit>(form, "lineEdit_number")->text(), QStringLiteral("300"));
        QCOMPARE(child<QLineEdit>(form, "lineEdit_name")->text(), QStringLiteral("user01"));
        // Without saving, the password field comes back empty while the other three fields are
        // still restored.
        QCOMPARE(child<QLineEdit>(form, "lineEdit_password")->text(), save ? QStringLiteral("secret") : QString());
        QCOMPARE(child<QCheckBox>(form, "checkBox_save")->isChecked(), save);
        // The OK caption is taken from the texts table under "web_dialog/ok", which shows that the
        // form's captions are loaded on reopening.
        QCOMPARE(child<QPushButton>(form, "pushButton_ok")->text(), again.texts()->text("web_dialog/ok"));
        form->close();
    }

    void error_tip_is_a_box()
    {
        MainWindow w;
        // The worker's signal is emitted directly, and the test waits in the event loop because
        // delivery to the window may be queued.
        emit w.worker()->signal_web_dialog_error_tip(QStringLiteral("Request timeout"));
        QVERIFY(wait_for([&] { return !m_boxes.isEmpty(); }));
        QCOMPARE(m_boxes.first().title, w.texts()->text("MESSAGEBOX/tip_web"));
        QCOMPARE(m_boxes.first().text, QStringLiteral("Request timeout"));
    }

    // The server's settings open the options dialog, and OTP records carry the accuracy
    // code and the trim flag; the image then counts as sent.
    void download_with_the_server_settings_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<QString>("shown"); // widget=text or widget=on
        QTest::addColumn<QString>("bytes"); // offset:hex of the record
        // "shown" lists widget=value pairs the options dialog must display; "bytes" lists
        // offset:hex pairs in the flash record, so "20:0020" means bytes 0x00 and 0x20 at offset
        // 20 and "271:0064006400640064" is the burn count 100 (0x64) written four times.
        QTest::newRow("OTP, trimmed chip, wide list")
            << "ZKO-0810" << 1.5
            << "lineEdit_tempjiaozhun=1f16 lineEdit_frejiaozhun=0020 radioButton_yes=on comboBox_jingdu=1.5% "
               "lineEdit_burn_times=100"
            << "16:1f16 20:0020 163:01 169:01 271:0064006400640064";
        // Offset 163 holds 03 here for 4.5%, against 01 for 1.5% on ZKO-0810; offset 169 is 00
        // here and 01 on ZKO-0810.
        QTest::newRow("OTP, narrow list") << "ZKO-1620" << 4.5
                                          << "lineEdit_tempjiaozhun=1f16 comboBox_jingdu=4.5% lineEdit_burn_times=100"
                                          << "163:03 169:00";
        // On the flash chip, offset 163 stays 00 and the calibration value 0x1800 sits in four
        // bytes at offset 14.
        QTest::newRow("flash") << "ZKC-3001" << 1.5
                               << "checkBox_temperature_calibra=on lineEdit_temperature_calibra=1800 "
                                  "checkBox_encrypt_burn=on lineEdit_burn_times=100"
                               << "14:00001800 163:00 271:0064006400640064";
    }
    void download_with_the_server_settings()
    {
        QFETCH(QString, chip);
        QFETCH(double, accuracy);
        QFETCH(QString, shown);
        QFETCH(QString, bytes);
        MainWindow w;
        // Choices remembered from earlier downloads, which the server's settings override.
        for (const char *key : {"OFFLINE/otp_temp_check_value", "OFFLINE/otp_fre_check_value"})
            w.user_conf()->setValue(QLatin1String(key), QStringLiteral("0100"));
        for (const char *key : {"OFFLINE/otp_burn_number", "OFFLINE/yy_burn_times"})
            w.user_conf()->setValue(QLatin1String(key), QStringLiteral("7"));
        select_chip(chip);
        // The image counts as usable: 0x100 bytes from 0x400 to 0x4FF (0x400 + 0x100 - 1), with
        // 0x80 words of two bytes each.
        main_image.state = IMAGE_USABLE;
        main_image.start_address = 0x400;
        main_image.length = 0x100;
        main_image.word_count = 0x80;
        main_image.end_address = 0x4FF;
        QStringList wrong;
        // Each "shown" item is split at '=' into a widget name and a wanted value; line edits give
        // their text, buttons "on" or "off", combos their current text, and a missing widget gives
        // an empty string, so it always counts as a mismatch.
        set_dialog_handler([&](QDialog &d) {
            for (const QString &item : shown.split(QLatin1Char(' '))) {
                const QString name = item.section(QLatin1Char('='), 0, 0);
                const QString want = item.section(QLatin1Char('='), 1);
                QWidget *widget = d.findChild<QWidget *>(name);
                QString got;
                if (auto *edit = qobject_cast<QLineEdit *>(widget))
                    got = edit->text();
                else if (auto *box = qobject_cast<QAbstractButton *>(widget))
                    got = box->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
                else if (auto *combo = qobject_cast<QComboBox *>(widget))
                    got = combo->currentText();
                if (got != want)
                    wrong << name + QStringLiteral(": ") + got;
            }
            // OK is clicked inside the handler, and the dialog's own result is returned, so the
            // window proceeds as if the user had accepted.
            d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
            return d.result();
        });
        QSignalSpy download(&w, &MainWindow::signal_write_to_writor);
        // The second argument is 0x1F16 for ZKO chips and 0x1800 otherwise, matching the
        // lineEdit_tempjiaozhun and lineEdit_temperature_calibra values expected in the rows;
        // frequency 0x20, the accuracy and the count 100 follow.
        w.slot_web_download_to_burner_clicked(true, chip.startsWith("ZKO") ? 0x1F16 : 0x1800, true, 0x20, true,
                                              accuracy, true, 100);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
        QCOMPARE(download.count(), 1);
        // Sending the image marks the shared image as not loaded.
        QCOMPARE(main_image.state, std::uint16_t(IMAGE_NOT_LOADED));
        QVERIFY(wait_until_idle(w));
        for (const QString &item : bytes.split(QLatin1Char(' '))) {
            const QByteArray want = item.section(QLatin1Char(':'), 1).toLatin1();
            // The byte count is half the hex length, so "169:01" compares one byte and
            // "14:00001800" compares four.
            QCOMPARE(record_bytes(w, item.section(QLatin1Char(':'), 0, 0).toInt(), want.size() / 2), want);
        }
        // Once sent, the same web image needs a fresh fetch.
        w.slot_web_download_to_burner_clicked(true, 0x1800, false, 0, false, 0, false, 100);
        // With the image marked not loaded, a second request emits nothing more.
        QCOMPARE(download.count(), 1);
    }

    // From the menu entry to the programmer holding the served image: the form, both
    // requests through the local server, the chip of the reply chosen in the list, the form
    // closed, the options dialog opened with the server's burn count, the download and its
    // verification against the emulated programmer.
    void web_flow_through_the_server()
    {
        // The default simulation provides an emulated programmer whose stored project is checked
        // at the end.
        SimD2xx *sim = install_sim();
        WebFixture web;
        // The first reply names chip ZKC-3001 and file served.hex; the second serves the hex
        // program.
        web.serve_burn_file(json_bytes(version_reply_object("ZKC-3001", "served.hex")), small_program_hex());
        MainWindow w;
        // Declared after w, so it is destroyed first and restores the program file's chip while
        // the window still exists.
        RestoreChip restore{w};
        emit w.signal_init();
        // The web-file address points at the local server; sync writes it to disk before the flow
        // begins.
        w.user_conf()->setValue(QStringLiteral("WebSetting/URL_web_files"), web.server.address());
        w.user_conf()->sync();
        auto *chips = child<QComboBox>(&w, "comboBox_chip");
        // Starting from ZKO-0810 makes the later switch to ZKC-3001 show that the reply's chip was
        // chosen.
        chips->setCurrentIndex(chips->findText(QStringLiteral("ZKO-0810")));
        // Changing the chip may queue work, so the test waits for it to finish before opening the
        // form.
        QVERIFY(wait_until_idle(w));
        child<QAction>(&w, "action_web_files")->trigger();
        QVERIFY(wait_for([] { return shown_form() != nullptr; }));
        Form_web_files *form = shown_form();
        fill_form(*form, "12", "100", "user01", "pw123");
        QString burn_count;
        set_dialog_handler([&](QDialog &d) {
            // Records the burn count the options dialog received, then accepts it like a user
            // would.
            burn_count = d.findChild<QLineEdit *>(QStringLiteral("lineEdit_burn_times"))->text();
            d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
            return d.result();
        });
        QSignalSpy download(&w, &MainWindow::signal_write_to_writor);
        child<QPushButton>(form, "pushButton_ok")->click();
        // The download follows the replies asynchronously, so the test waits for it and then for
        // any remaining work.
        QVERIFY(wait_for([&] { return download.count() == 1; }));
        QVERIFY(wait_until_idle(w));
        // Exactly two requests reached the server: one for the version reply and one for the burn
        // file.
        QCOMPARE(web.server.targets().size(), 2);
        QCOMPARE(chips->currentText(), QStringLiteral("ZKC-3001"));
        QCOMPARE(burn_count, QStringLiteral("100"));
        QVERIFY(!form->isVisible());
        QCOMPARE(main_image.file_name, QStringLiteral("served.hex"));
        QCOMPARE(main_image.state, std::uint16_t(IMAGE_NOT_LOADED));
        QCOMPARE(w.user_conf()->value(QStringLiteral("WebSetting/user_name")).toString(), QStringLiteral("user01"));
        QVERIFY(m_boxes.isEmpty());
        const QString pane = child<QTextEdit>(&w, "textEdit_output_msg")->toPlainText();
        // Either the English or the Chinese success text is accepted, so the check does not depend
        // on the interface language.
        QVERIFY2(pane.contains(QStringLiteral("Download successdul")) || pane.contains(QString::fromUtf8("下载成功")),
                 qPrintable(pane));
        const SimStoredProject &stored = sim->device(0)->state().project;
        QVERIFY(stored.has_program());
        QCOMPARE(stored.program, small_program_bytes());
        // Bytes 208 to 215 of the stored record hold the chip name as eight characters.
        QCOMPARE(QByteArray(stored.record.constData() + 208, 8), QByteArray("ZKC-3001"));
    }

    // Only version 0.5 produces the dialog; 0.4 and 4 do not, whether the check is automatic or
    // started by hand.
    void update_offers_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<bool>("offered");
        QTest::newRow("0.4, automatic") << "0.4" << false << false;
        QTest::newRow("0.4, by hand") << "0.4" << true << false;
        QTest::newRow("4, by hand") << "4" << true << false;
        QTest::newRow("0.5, automatic") << "0.5" << false << true;
        QTest::newRow("0.5, by hand") << "0.5" << true << true;
    }
    void update_offers()
    {
        QFETCH(QString, version);
        QFETCH(bool, manual);
        QFETCH(bool, offered);
        MainWindow w;
        // Triggering the menu entry first makes the reply that follows count as a check asked for
        // by hand.
        if (manual)
            child<QAction>(&w, "action_view_update")->trigger();
        QString notes;
        QString ok_caption;
        int dialogs = 0;
        set_dialog_handler([&](QDialog &d) {
            ++dialogs;
            notes = d.findChild<QTextEdit *>(QStringLiteral("textEdit"))->toPlainText();
            ok_caption = d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->text();
            // The dialog is declined without clicking anything, so only the fields it shows are
            // read.
            return int(QDialog::Rejected);
        });
        w.slot_update_soft(version, QStringLiteral("Ombrel-0.5"), QStringLiteral("Faster, safer"));
        QCOMPARE(dialogs, offered ? 1 : 0);
        // Declining an offered update ends the program.
        QCOMPARE(m_quits, offered ? 1 : 0);
        if (offered) {
            QCOMPARE(notes, QStringLiteral("Faster, safer"));
            QCOMPARE(ok_caption, w.texts()->text("UPDATE_TIP/OK"));
        }
        // A message box appears only for a check by hand with nothing offered; the "0.4, by hand"
        // row, for example, gives exactly one box with the "update_quera_tip" text.
        QCOMPARE(m_boxes.size(), manual && !offered ? 1 : 0);
        if (!m_boxes.isEmpty())
            QCOMPARE(m_boxes.first().text, w.texts()->text("OPERATION_TIPS/update_quera_tip"));
        QVERIFY(wait_until_idle(w));
    }

    void no_more_prompts_is_stored_at_once()
    {
        MainWindow w;
        const QString conf = w.paths().user_conf_file;
        // The file is opened anew on every call, so the value returned is what is on disk rather
        // than a cached setting.
        auto stored = [&] { return open_ini(conf)->value(QStringLiteral("MainSetting/soft_update")).toString(); };
        QStringList seen;
        set_dialog_handler([&](QDialog &d) {
            auto *box = d.findChild<QCheckBox *>(QStringLiteral("checkBox_no_update"));
            box->setChecked(true);
            // Checking the box must already have stored "0" before the dialog closes, and
            // unchecking it stores "1"; the last check leaves prompts off.
            seen << stored();
            box->setChecked(false);
            seen << stored();
            box->setChecked(true);
            return int(QDialog::Rejected);
        });
        w.slot_update_soft(QStringLiteral("0.5"), QStringLiteral("Ombrel-0.5"), QString());
        QCOMPARE(seen, (QStringList{"0", "1"}));
        QCOMPARE(w.update_prompt(), false);
        // The menu's tip action follows the stored choice and ends up unchecked.
        QVERIFY(!child<QAction>(&w, "action_tip_update")->isChecked());
    }

    // An accepted offer fetches the program from the server, stores it beside this one and
    // starts it; the program then quits. A program that cannot be started leaves it running.
    void accepted_update_restarts_data()
    {
        QTest::addColumn<bool>("starts");
        QTest::newRow("new program starts") << true;
        QTest::newRow("new program does not start") << false;
    }
    void accepted_update_restarts()
    {
        QFETCH(bool, starts);
        m_start_works = starts;
        install_sim();
        WebFixture web;
        const QString name = QStringLiteral("ombrel_window_update_test");
        // The test program is a shell header followed by 5000 '#' characters; its SHA-256 goes
        // into update.ini, so the fetched file must match that hash.
        const QByteArray program = QByteArray("#!/bin/sh\n") + QByteArray(5000, '#');
        const QByteArray sha = QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex();
        web.server.set_answer(QStringLiteral("/update.ini"),
                              WebServer::Answer{200,
                                                "[version]\nVersion=0.5\nName=" + name.toUtf8() +
                                                    "\nDescription=notes\nSha256=" + sha + "\n",
                                                {}, -1, false});
        web.server.set_answer(QStringLiteral("/files/") + name, WebServer::Answer{200, program, {}, -1, false});
        // The update is expected beside the running executable under the name given in update.ini.
        const QString target = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        // Deletes the fetched program when the test ends, including when a check fails partway.
        struct Remove {
            QString path;
            ~Remove() { QFile::remove(path); }
        } remove{target};
        MainWindow w;
        // Both addresses point at the local server: the version file and the folder the program is
        // fetched from.
        w.user_conf()->setValue(QStringLiteral("WebSetting/URL_software"), web.server.address() + "/update.ini");
        w.user_conf()->setValue(QStringLiteral("WebSetting/URL_exe_path"), web.server.address() + "/files");
        w.user_conf()->sync();
        // OK starts the fetch, and the handler keeps the event loop running until a start is
        // attempted, then rejects the dialog so the modal call returns.
        set_dialog_handler([&](QDialog &d) {
            d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
            wait_for([&] { return !m_started.isEmpty(); });
            d.reject();
            return d.result();
        });
        child<QAction>(&w, "action_view_update")->trigger();
        QVERIFY(wait_for([&] { return !m_started.isEmpty(); }));
        QVERIFY(wait_until_idle(w));
        // Exactly one start is attempted, with the full path of the stored file.
        QCOMPARE(m_started, QStringList{target});
        QFile stored(target);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), program);
        // The stored file must be executable by its owner so that it can be started.
        QVERIFY(stored.permissions() & QFile::ExeOwner);
        const QString pane = child<QTextEdit>(&w, "textEdit_output_msg")->toPlainText();
        if (starts) {
            // Quit by the restart, and once more as the dialog closed without acceptance.
            QVERIFY(m_quits >= 1);
            QVERIFY(!pane.contains(w.texts()->text("UPDATE_TIP/start_failed")));
        } else {
            // When the start fails, the output pane shows the start_failed text immediately
            // followed by the path, and the window keeps running.
            QVERIFY2(pane.contains(w.texts()->text("UPDATE_TIP/start_failed") + target), qPrintable(pane));
        }
    }
};

OMBREL_TEST_MAIN(TestWebWindow)
#include "test_web_window.moc"
