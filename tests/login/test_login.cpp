/*
 * Checks the login rules and the login dialog: attempt_login is called directly against a table of
 * credentials and the flags it leaves behind, while the dialog tests type into real Dialog_login
 * widgets found by object name and click its login button. initTestCase computes the user paths,
 * ensures the user copies exist and installs a message handler that records each text and answers
 * Yes, so no message box blocks the run. init empties that record before every test and data row.
 * The remember tests then read the user configuration file, or open a second dialog, to see what a
 * later start offers. The later tests depend on the order they run in.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "ui/prompts.h"
#include "config/ini_file.h"
#include "config/user_paths.h"
#include "config/program_files.h"
#include "login/dialog_login.h"
#include "login/login_roles.h"
#include "support/test_home.h"

class TestLogin : public QObject {
    Q_OBJECT
private:
    // Filled once in initTestCase; the remember tests read and write the user configuration file
    // it names.
    UserPaths m_paths;
    // Texts the handler was asked to show since the last init, in order; a refused login must add
    // exactly one.
    QStringList m_shown;

    // Types into a fresh dialog and presses the login button.
    int press_login(const QString &user, const QString &password, bool toggle_remember = false)
    {
        // Each dialog gets its own ProgramFiles switched to English, which is why the refusal rows
        // compare English messages and the button reads "Log in".
        ProgramFiles dialog_files(QCoreApplication::applicationDirPath());
        dialog_files.use_english(true);
        Dialog_login dialog(dialog_files);
        dialog.findChild<QLineEdit *>("lineEdit_user")->setText(user);
        dialog.findChild<QLineEdit *>("lineEdit_pwd")->setText(password);
        // A click flips the box from whatever state the dialog loaded, so the result depends on
        // the saved choice rather than meaning "remember on".
        if (toggle_remember)
            dialog.findChild<QCheckBox *>("checkBox")->click();
        dialog.findChild<QPushButton *>("pushButton_login")->click();
        // A refused login leaves the dialog open and its result at Rejected; only an accepted one
        // turns it to Accepted.
        return dialog.result();
    }

private slots:
    void initTestCase()
    {
        m_paths = compute_user_paths(QCoreApplication::applicationDirPath());
        ensure_user_copies(m_paths);
        // Standing in for the message box lets the refusal test compare the shown text and keeps
        // any prompt from waiting for a click.
        set_message_handler([this](const MessageRequest &request) {
            m_shown << request.text;
            return QMessageBox::Yes;
        });
    }
    // Qt calls init before each data row too, so m_shown never carries messages from an earlier
    // row.
    void init() { m_shown.clear(); }

    void credential_table_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("login_mode");
        QTest::addColumn<int>("config_user");
        QTest::addColumn<int>("customer_flag");
        QTest::addColumn<int>("service_level");
        const int ok = int(LoginOutcome::Accepted);
        QTest::newRow("kmro") << "kmro" << "quorbel" << ok << 0 << 0 << 0 << 0;
        // Both name and password are typed in capitals here and are still accepted with the same
        // flags as the row above.
        QTest::newRow("kmro in capitals") << "KMRO" << "QUORBEL" << ok << 0 << 0 << 0 << 0;
        QTest::newRow("config user") << "kmro_cfg" << "quorbel" << ok << 0 << 1 << 0 << 0;
        QTest::newRow("customer") << "talvend" << "Quorbel" << ok << 0 << 0 << 1 << 0;
        QTest::newRow("line mode") << "plantop" << "quorbel" << ok << 3 << 0 << 0 << 0;
        QTest::newRow("service") << "chief" << "vxmtq417" << ok << 0 << 0 << 0 << 1;
        QTest::newRow("level two") << "trya" << "trya" << ok << 0 << 0 << 0 << 2;
        // An unknown name of nine characters is accepted; service_level stays at the 9 it started
        // with.
        QTest::newRow("unknown long name") << "operator7" << "x" << ok << 0 << 0 << 0 << 9;
        QTest::newRow("wrong password") << "chief" << "quorbel" << int(LoginOutcome::WrongPassword) << 0 << 0 << 0 << 9;
        // The empty password is reported as EmptyInput even though the name is known, so the empty
        // check comes before the password check.
        QTest::newRow("empty password before wrong") << "kmro" << "" << int(LoginOutcome::EmptyInput) << 0 << 0 << 0 << 9;
        QTest::newRow("empty user") << "" << "quorbel" << int(LoginOutcome::EmptyInput) << 0 << 0 << 0 << 9;
        // Unlike operator7 above, a two-character unknown name is refused as UnknownUser.
        QTest::newRow("short unknown name") << "ab" << "quorbel" << int(LoginOutcome::UnknownUser) << 0 << 0 << 0 << 9;
    }
    void credential_table()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, outcome);
        // Flags left over from an earlier login; an attempt clears all but the service level.
        LoginFlags flags{3, 1, 1, 9};
        QCOMPARE(int(attempt_login(user, password, flags)), outcome);
        // QTEST fetches the named column of the current row itself, so these flag columns need no
        // QFETCH.
        QTEST(flags.login_mode, "login_mode");
        QTEST(flags.config_user, "config_user");
        QTEST(flags.customer_flag, "customer_flag");
        QTEST(flags.service_level, "service_level");
    }

    void refused_logins_show_their_message_and_stay_open_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "kmro" << "" << "User name or password must not be empty!";
        QTest::newRow("wrong") << "kmro" << "nope" << "Wrong password!";
        QTest::newRow("short") << "xy" << "nope" << "Unknown user name!";
    }
    void refused_logins_show_their_message_and_stay_open()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QCOMPARE(press_login(user, password), int(QDialog::Rejected));
        QCOMPARE(m_shown, QStringList{message});
    }

    void remember_off_still_saves_and_next_start_offers_default()
    {
        // Typed in mixed case; the file afterwards holds both in lower case.
        QCOMPARE(press_login("Chief", "VXMTQ417"), int(QDialog::Accepted));
        {
            // The block ends the use of this handle before the next dialog opens the same file.
            const auto conf = open_ini(m_paths.user_conf_file);
            QCOMPARE(conf->value("LOGIN/user").toString(), QString("chief"));
            QCOMPARE(conf->value("LOGIN/passward").toString(), QString("vxmtq417"));
            QCOMPARE(conf->value("LOGIN/save_pwd").toString(), QString("0"));
        }
        ProgramFiles next_files(QCoreApplication::applicationDirPath());
        next_files.use_english(true);
        Dialog_login next(next_files);
        // With save_pwd "0" the next start offers KMRO, not the user who just logged in, and an
        // empty password.
        QCOMPARE(next.findChild<QLineEdit *>("lineEdit_user")->text(), QString("KMRO"));
        QVERIFY(next.findChild<QLineEdit *>("lineEdit_pwd")->text().isEmpty());
        QVERIFY(!next.findChild<QCheckBox *>("checkBox")->isChecked());
        QCOMPARE(next.findChild<QPushButton *>("pushButton_login")->text(), QString("Log in"));
    }

    void remember_on_fills_both_fields_next_time()
    {
        // The previous test saved save_pwd "0", so this single click turns remembering on.
        QCOMPARE(press_login("talvend", "quorbel", true), int(QDialog::Accepted));
        ProgramFiles next_files(QCoreApplication::applicationDirPath());
        next_files.use_english(true);
        Dialog_login next(next_files);
        QCOMPARE(next.findChild<QLineEdit *>("lineEdit_user")->text(), QString("talvend"));
        QCOMPARE(next.findChild<QLineEdit *>("lineEdit_pwd")->text(), QString("quorbel"));
        QVERIFY(next.findChild<QCheckBox *>("checkBox")->isChecked());
    }

    void toggling_remember_twice_leaves_it_unchanged()
    {
        // Writing "0" first keeps this test from depending on the checked state the previous test
        // saved.
        open_ini(m_paths.user_conf_file)->setValue("LOGIN/save_pwd", "0");
        ProgramFiles dialog_files(QCoreApplication::applicationDirPath());
        dialog_files.use_english(true);
        Dialog_login dialog(dialog_files);
        auto *box = dialog.findChild<QCheckBox *>("checkBox");
        box->click();
        // The second click returns the box to its loaded state; after login the saved value must
        // still be "0".
        box->click();
        // Only the password is typed; the user field keeps the name the dialog offered at start.
        dialog.findChild<QLineEdit *>("lineEdit_pwd")->setText("quorbel");
        dialog.findChild<QPushButton *>("pushButton_login")->click();
        QCOMPARE(open_ini(m_paths.user_conf_file)->value("LOGIN/save_pwd").toString(), QString("0"));
    }
};

OMBREL_TEST_MAIN(TestLogin)
#include "test_login.moc"
