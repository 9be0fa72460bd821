/*
 * Qt Test cases for MainWindow, each starting as a fresh installation: the shipped configuration
 * is copied into the program directory and the per-user folder is removed. Message boxes, restarts
 * and document openings go through replaceable handlers, which initTestCase points at recording
 * lambdas, so that no dialog blocks and a test can check what was asked. Worker-side values are
 * read by running a lambda in the worker's thread with a blocking queued call, which also lets
 * everything queued before it run first. Global state such as login_flags, current_chip and
 * main_image is set or read directly, and data-driven cases pair a _data method that fills the
 * columns with a test that fetches them by name.
 */
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>
#include <QWheelEvent>

#include <memory>
#include <vector>

#include "app/dialog_about.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "ui/prompts.h"
#include "config/chip_settings.h"
#include "config/ini_file.h"
#include "image/image_buffer.h"
#include "login/login_flags.h"
#include "support/test_home.h"
#include "worker/meta_types.h"
#include "worker/thread_main.h"

class TestMainWindow : public QObject {
    Q_OBJECT
private:
    // One "title|text" entry per message request that reaches the recording handler.
    QStringList m_messages;
    // Number of restart requests; the recording handler reports each one as successful.
    int m_restarts = 0;
    // Paths passed to the document handler, in the order they were opened.
    QStringList m_documents;

    static QString program_dir() { return QCoreApplication::applicationDirPath(); }

    // qFatal stops the whole run instead of failing a single case, so a mistyped object name shows
    // at once.
    template <typename T> static T *child(QObject *w, const char *name)
    {
        T *found = w->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }

    // The blocking queued call returns only after the worker's thread has run the lambda, so value
    // is set by then; it needs the worker in a thread other than the caller's, which the
    // construction test checks.
    static QString worker_text(MainWindow &w, const QString &key)
    {
        QString value;
        QMetaObject::invokeMethod(w.worker(), [&] { value = w.worker()->text(key); }, Qt::BlockingQueuedConnection);
        return value;
    }

    static void send_wheel(QWidget *target)
    {
        const QPoint centre = target->rect().center();
        // An angle delta of -120 is one notch downward; on the plain list in
        // wheel_never_changes_the_chip it moves index 0 to 1.
        QWheelEvent wheel(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &wheel);
    }

    static QByteArray bytes_of(const QString &path)
    {
        QFile f(path);
        // An unreadable file yields a marker text, so two missing files never compare equal as two
        // empty arrays.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }

    // A failed copy makes QVERIFY mark the case failed and return from this helper, before the
    // per-user folder is removed.
    void restore_installation()
    {
        m_messages.clear();
        m_documents.clear();
        m_restarts = 0;
        login_flags = LoginFlags{};
        QFile::remove(program_dir() + "/ALL_conf_msg.ini");
        QVERIFY(QFile::copy(QStringLiteral(OMBREL_SOURCE_DIR "/data/ALL_conf_msg.ini"),
                            program_dir() + "/ALL_conf_msg.ini"));
        QDir(per_user_dir()).removeRecursively();
    }

private slots:
    void initTestCase()
    {
        // Every message is answered Yes; tests that need another answer swap the handler and then
        // restore this one.
        set_message_handler([this](const MessageRequest &request) {
            m_messages << request.title + "|" + request.text;
            return QMessageBox::Yes;
        });
        set_restart_handler([this] {
            ++m_restarts;
            return true;
        });
        set_document_handler([this](const QString &path) {
            m_documents << path;
            return true;
        });
    }

    // Every case starts as a fresh installation: shipped program configuration, no per-user files.
    void init() { restore_installation(); }
    // Leaves the program directory's configuration as shipped once all cases have run.
    void cleanupTestCase() { restore_installation(); }

    void construction_creates_user_files_and_applies_texts()
    {
        MainWindow w;
        QVERIFY(QFile::exists(per_user_dir() + "/ALL_conf_msg.ini"));
        QVERIFY(QFile::exists(per_user_dir() + "/ALL_chip_msg.ini"));
        QCOMPARE(w.windowTitle(), QString("Ombrel 烧录器"));
        QCOMPARE(child<QPushButton>(&w, "pushButton_download_to_burner")->text(), QString("下载到烧录器"));
        QCOMPARE(child<QMenu>(&w, "menu_file")->title(), QString("文件"));
        QVERIFY(child<QAction>(&w, "action_chinese")->isChecked());
        QVERIFY(!child<QAction>(&w, "action_english")->isChecked());
        QVERIFY(child<QPushButton>(&w, "pushButton_exit")->styleSheet().contains("border-radius:8px"));
        QVERIFY(!child<QProgressBar>(&w, "progressBar_main")->isVisible());
        QVERIFY(w.worker_thread()->isRunning());
        QCOMPARE(w.worker()->thread(), w.worker_thread());
        QCOMPARE(worker_text(w, "OPERATION_TIPS/menu_file"), QString("文件"));
        QCOMPARE(main_image.state, std::uint16_t(IMAGE_EMPTY));
        // A fresh image is empty and filled with 0xFF, checked at its first byte and at 0x207FF.
        QVERIFY(main_image.data && main_image.data[0] == 0xFF && main_image.data[0x207FF] == 0xFF);
        // The form's placeholder texts are the object names without their prefix; none may show.
        const QList<QAction *> actions = w.findChildren<QAction *>(QRegularExpression("^action"));
        // A lower bound, not an exact count, so added menu entries do not break the check.
        QVERIFY(actions.size() >= 28);
        for (const QAction *action : actions) {
            // The optional underscore covers both name forms, e.g. "action_help" gives "help" and
            // "actionV824" gives "V824".
            const QString placeholder = QString(action->objectName()).remove(QRegularExpression("^action_?"));
            QVERIFY2(!action->text().isEmpty() && action->text() != placeholder, qPrintable(action->objectName()));
        }
    }

    void restoring_the_saved_chip_connects_only_for_config_user_data()
    {
        QTest::addColumn<int>("config_user");
        QTest::newRow("ordinary") << 0;
        QTest::newRow("configuration role") << 1;
    }
    void restoring_the_saved_chip_connects_only_for_config_user()
    {
        // The flag doubles as the expected number of connects: 0 for an ordinary user, 1 for the
        // configuration role.
        QFETCH(int, config_user);
        login_flags.config_user = config_user;
        // The saved chip index is read from the program directory's configuration, not the
        // per-user one.
        open_ini(program_dir() + "/ALL_conf_msg.ini")->setValue("MainSetting/current_chip_type", 3);
        MainWindow w;
        QSignalSpy connects(&w, &MainWindow::signal_connect);
        QSignalSpy changes(&w, &MainWindow::signal_change_input_file);
        emit w.signal_init();
        auto *chips = child<QComboBox>(&w, "comboBox_chip");
        QCOMPARE(chips->currentIndex(), 3);
        QCOMPARE(current_chip.chip_name, chips->itemText(3));
        QCOMPARE(current_chip.chip_type, chip_type_for_model(chips->itemText(3)));
        QCOMPARE(child<QTextEdit>(&w, "textEdit_display_msg")->toPlainText(), current_chip.description);
        QCOMPARE(connects.count(), config_user);
        QCOMPARE(changes.count(), 0);

        // A user's choice always connects and asks once for the input file, whose third argument
        // is the chip type; sync_settings then stores index 5 in the program configuration.
        chips->setCurrentIndex(5);
        QCOMPARE(connects.count(), config_user + 1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(2).toInt(), current_chip.chip_type);
        QCOMPARE(current_chip.chip_name, chips->itemText(5));
        w.sync_settings();
        QCOMPARE(open_ini(program_dir() + "/ALL_conf_msg.ini")->value("MainSetting/current_chip_type").toInt(), 5);
    }

    void saved_chip_index_out_of_range_selects_the_first_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::newRow("too large") << "99";
        QTest::newRow("negative") << "-4";
        QTest::newRow("not a number") << "abc";
    }
    // Each value, whether too large, negative or not a number, falls back to the first chip of the
    // list.
    void saved_chip_index_out_of_range_selects_the_first()
    {
        QFETCH(QString, saved);
        open_ini(program_dir() + "/ALL_conf_msg.ini")->setValue("MainSetting/current_chip_type", saved);
        MainWindow w;
        emit w.signal_init();
        QCOMPARE(child<QComboBox>(&w, "comboBox_chip")->currentIndex(), 0);
        QCOMPARE(current_chip.chip_name, child<QComboBox>(&w, "comboBox_chip")->itemText(0));
    }

    void a_damaged_catalogue_is_offered_for_restoring_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<int>("answer");
        QTest::newRow("empty, restored") << QByteArray() << int(QMessageBox::Yes);
        // The size is given because the bytes start with a zero, which would end a C string.
        QTest::newRow("binary, kept") << QByteArray("\x00\x01[[=\xff\n", 7) << int(QMessageBox::No);
        QTest::newRow("unbalanced quote, restored")
            << QByteArray("[a1ZKA-1001]\nchip_type=2\ndescription=\"open\n[a2ZKA-1002]\nchip_type=2\n")
            << int(QMessageBox::Yes);
    }
    // Exactly one question is asked, naming the catalogue path; Yes restores a full chip list with
    // a quiet pane, No leaves the list empty and names the path in the pane, and neither answer
    // connects.
    void a_damaged_catalogue_is_offered_for_restoring()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(int, answer);
        QDir().mkpath(per_user_dir());
        QFile chip(per_user_dir() + "/ALL_chip_msg.ini");
        QVERIFY(chip.open(QIODevice::WriteOnly));
        chip.write(catalogue);
        chip.close();
        QStringList asked;
        set_message_handler([&](const MessageRequest &request) {
            asked << request.text;
            return QMessageBox::StandardButton(answer);
        });
        MainWindow w;
        QSignalSpy connects(&w, &MainWindow::signal_connect);
        emit w.signal_init();
        // Restored before the checks, because a failing QCOMPARE returns early and would leave
        // later cases with this handler.
        set_message_handler([this](const MessageRequest &request) {
            m_messages << request.title + "|" + request.text;
            return QMessageBox::Yes;
        });
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().contains(per_user_dir() + "/ALL_chip_msg.ini"));
        QVERIFY(asked.first().endsWith(w.files().text("MESSAGEBOX/catalogue_restore")));
        auto *chips = child<QComboBox>(&w, "comboBox_chip");
        const QString pane = child<QTextEdit>(&w, "textEdit_output_msg")->toPlainText();
        if (answer == QMessageBox::Yes) {
            QVERIFY(chips->count() > 10);
            QVERIFY(pane.isEmpty());
        } else {
            QCOMPARE(chips->count(), 0);
            QVERIFY(pane.contains(per_user_dir() + "/ALL_chip_msg.ini"));
        }
        QCOMPARE(connects.count(), 0);
    }

    void start_warnings_reach_the_pane_once()
    {
        // A folder where the configuration should be: it is neither read nor written, and the
        // pane says so once, after the login.
        QDir().mkpath(per_user_dir() + "/ALL_conf_msg.ini");
        MainWindow w;
        auto *pane = child<QTextEdit>(&w, "textEdit_output_msg");
        QVERIFY(pane->toPlainText().isEmpty());
        emit w.signal_init();
        child<QAction>(&w, "action_english")->trigger();
        // The expected text fills the path into the message's placeholder; the pane must equal it
        // exactly, so a repeated or extra line fails.
        const QString expected =
            w.files().texts_of(false)->text("OPERATION_TIPS/file_not_regular").arg(per_user_dir() + "/ALL_conf_msg.ini");
        QCOMPARE(pane->toPlainText(), expected);
        QCOMPARE(pane->document()->firstBlock().begin().fragment().charFormat().foreground().color(),
                 QColor(Qt::red));
    }

    // The wheel must leave the chip index unchanged, while the plain combo box proves that the
    // same event does move an ordinary list.
    void wheel_never_changes_the_chip()
    {
        MainWindow w;
        emit w.signal_init();
        auto *chips = child<QComboBox>(&w, "comboBox_chip");
        const int before = chips->currentIndex();
        // The same wheel turn moves a plain chip list, so the event itself is effective.
        QComboBox plain;
        plain.addItems({"a", "b", "c"});
        send_wheel(&plain);
        QCOMPARE(plain.currentIndex(), 1);
        send_wheel(chips);
        QCOMPARE(chips->currentIndex(), before);
    }

    void running_progress_bar_wraps_from_100_to_4()
    {
        MainWindow w;
        auto *bar = child<QProgressBar>(&w, "progressBar_main");
        w.show();
        w.slot_progress_bar(true);
        QVERIFY(bar->isVisible());
        QCOMPARE(w.progress_counter(), 0);
        QList<int> seen;
        // 26 ticks step by 4: the first shows 4, the 25th shows 100, and the 26th wraps back to 4.
        for (int i = 0; i < 26; ++i) {
            w.slot_progress_bar_timer();
            seen << bar->value();
        }
        QCOMPARE(seen.first(), 4);
        QCOMPARE(seen.at(24), 100);
        QCOMPARE(seen.last(), 4);
        w.slot_progress_bar(false);
        QVERIFY(!bar->isVisible());
        // Setting a value shows the bar again even after it was stopped, and reaching 100 hides
        // it.
        w.slot_progress_bar_set_value(40);
        QVERIFY(bar->isVisible());
        w.slot_progress_bar_set_value(100);
        QVERIFY(!bar->isVisible());
    }

    void language_switch_reaches_window_worker_and_settings()
    {
        MainWindow w;
        emit w.signal_init();
        child<QAction>(&w, "action_english")->trigger();
        QVERIFY(w.files().english());
        QCOMPARE(w.windowTitle(), QString("Ombrel Programmer"));
        QCOMPARE(child<QTextEdit>(&w, "textEdit_display_msg")->toPlainText(), current_chip.Edescription);
        QVERIFY(child<QAction>(&w, "action_english")->isChecked());
        QVERIFY(!child<QAction>(&w, "action_chinese")->isChecked());
        QCOMPARE(worker_text(w, "OPERATION_TIPS/menu_file"), QString("File"));
        w.sync_settings();
        // The language goes to the per-user configuration as 1 for English.
        QCOMPARE(open_ini(per_user_dir() + "/ALL_conf_msg.ini")->value("MainSetting/language").toInt(), 1);

        child<QAction>(&w, "action_chinese")->trigger();
        QCOMPARE(worker_text(w, "OPERATION_TIPS/menu_file"), QString("文件"));
        QCOMPARE(child<QTextEdit>(&w, "textEdit_display_msg")->toPlainText(), current_chip.description);
    }

    void service_entries_follow_service_level_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("service") << 1;
        QTest::newRow("ordinary") << 0;
        QTest::newRow("level two") << 2;
    }
    void service_entries_follow_service_level()
    {
        // Only level 1 shows the service entries; level 2 is treated like an ordinary user.
        QFETCH(int, level);
        login_flags.service_level = level;
        MainWindow w;
        emit w.signal_init();
        for (const char *name : {"action_ID", "action_read_pwd_file", "action_view_log_msg", "actionV824",
                                 "action_normal_mode", "action_testing_vpp"})
            QCOMPARE(child<QAction>(&w, name)->isVisible(), level == 1);
        auto *v824 = child<QAction>(&w, "actionV824");
        auto *normal = child<QAction>(&w, "action_normal_mode");
        if (level == 1) {
            QVERIFY(v824->isChecked());
            QVERIFY(!w.handler_mode());
        }
        const bool v824_mark = v824->isChecked();
        const bool normal_mark = normal->isChecked();
        // At every level V824 sets the handler mode and the normal entry clears it; only at level
        // 1 do the marks follow the choice.
        v824->trigger();
        QVERIFY(w.handler_mode());
        if (level != 1) {
            // Below the service level the hidden entries change the mode, not their marks.
            QCOMPARE(v824->isChecked(), v824_mark);
            QCOMPARE(normal->isChecked(), normal_mark);
        }
        normal->trigger();
        QVERIFY(!w.handler_mode());
        if (level == 1) {
            QVERIFY(normal->isChecked());
            QVERIFY(!v824->isChecked());
        } else {
            QCOMPARE(v824->isChecked(), v824_mark);
            QCOMPARE(normal->isChecked(), normal_mark);
        }
    }

    void update_prompt_after_login_data()
    {
        QTest::addColumn<int>("login_mode");
        QTest::addColumn<int>("stored");
        QTest::newRow("normal, stored off") << 0 << 0;
        QTest::newRow("normal, stored on") << 0 << 1;
        QTest::newRow("line mode, stored on") << LINE_MODE << 1;
    }
    void update_prompt_after_login()
    {
        QFETCH(int, login_mode);
        QFETCH(int, stored);
        QDir().mkpath(per_user_dir());
        QFile::copy(program_dir() + "/ALL_conf_msg.ini", per_user_dir() + "/ALL_conf_msg.ini");
        open_ini(per_user_dir() + "/ALL_conf_msg.ini")->setValue("MainSetting/soft_update", stored);
        login_flags.login_mode = login_mode;
        MainWindow w;
        // Before signal_init the prompt setting is just the stored value.
        QCOMPARE(w.update_prompt(), stored != 0);
        QSignalSpy queries(&w, &MainWindow::signal_view_update);
        emit w.signal_init();
        const bool line = login_mode == LINE_MODE;
        // After login, any mode other than line mode turns the prompt on even when it was stored
        // off, and asks once for updates; line mode turns it off, disables the three entries and
        // asks nothing.
        QCOMPARE(w.update_prompt(), !line);
        QCOMPARE(queries.count(), line ? 0 : 1);
        QCOMPARE(child<QAction>(&w, "action_tip_update")->isChecked(), !line);
        QCOMPARE(child<QAction>(&w, "action_no_tip")->isChecked(), line);
        for (const char *name : {"action_view_update", "action_no_tip", "action_tip_update"})
            QCOMPARE(child<QAction>(&w, name)->isEnabled(), !line);
        QVERIFY(!w.manual_update_check());
        child<QAction>(&w, "action_view_update")->trigger();
        // In line mode the entry is disabled, and triggering a disabled QAction does nothing, so
        // no manual check is recorded.
        QVERIFY(w.manual_update_check() || line);
    }

    void update_prompt_menu_is_stored()
    {
        MainWindow w;
        emit w.signal_init();
        child<QAction>(&w, "action_no_tip")->trigger();
        QVERIFY(!w.update_prompt());
        QVERIFY(child<QAction>(&w, "action_no_tip")->isChecked());
        QVERIFY(!child<QAction>(&w, "action_tip_update")->isChecked());
        // Menu choices are written to the user configuration at once, without sync_settings.
        QCOMPARE(w.user_conf()->value("MainSetting/soft_update").toInt(), 0);
        child<QAction>(&w, "action_auto_connect")->trigger();
        QCOMPARE(w.user_conf()->value("MainSetting/auto_connect").toInt(), 1);
        QVERIFY(child<QAction>(&w, "action_auto_connect")->isChecked());
    }

    void config_role_swaps_file_entries_data()
    {
        QTest::addColumn<int>("config_user");
        QTest::newRow("ordinary") << 0;
        QTest::newRow("configuration role") << 1;
    }
    void config_role_swaps_file_entries()
    {
        QFETCH(int, config_user);
        login_flags.config_user = config_user;
        MainWindow w;
        emit w.signal_init();
        for (const char *name : {"action_web_files", "action_file_encryption", "action_decrypt"})
            QCOMPARE(child<QAction>(&w, name)->isVisible(), config_user == 0);
        // The configuration role hides the three file entries and shows only the
        // configuration-file entry; an ordinary user gets the reverse.
        QCOMPARE(child<QAction>(&w, "action_confige_file")->isVisible(), config_user == 1);
    }

    void reset_replaces_user_files_and_restarts_on_yes()
    {
        MainWindow w;
        w.user_conf()->setValue("MainSetting/language", 1);
        w.sync_settings();
        QFile chips(per_user_dir() + "/ALL_chip_msg.ini");
        QVERIFY(chips.open(QIODevice::Append));
        chips.write("\n[zzExtra]\nchip_type=2\n");
        chips.close();
        child<QAction>(&w, "action_reset")->trigger();
        // The exact title and question are checked; the Yes answer leads to one restart.
        QCOMPARE(m_messages, QStringList{"恢复默认设置|将恢复全部默认设置并重新启动程序，是否继续？"});
        QCOMPARE(m_restarts, 1);
        // The bytes, not QSettings: its cache skips a file whose size and time look unchanged.
        QCOMPARE(bytes_of(per_user_dir() + "/ALL_conf_msg.ini"), bytes_of(program_dir() + "/ALL_conf_msg.ini"));
        QCOMPARE(bytes_of(per_user_dir() + "/ALL_chip_msg.ini"), bytes_of(program_dir() + "/ALL_chip_msg.ini"));
    }

    void reset_answered_no_changes_nothing()
    {
        // With No, the reset must not restart or touch the per-user configuration.
        set_message_handler([](const MessageRequest &) { return QMessageBox::No; });
        MainWindow w;
        w.user_conf()->setValue("MainSetting/language", 1);
        w.sync_settings();
        const QByteArray before = bytes_of(per_user_dir() + "/ALL_conf_msg.ini");
        child<QAction>(&w, "action_reset")->trigger();
        set_message_handler([this](const MessageRequest &request) {
            m_messages << request.title + "|" + request.text;
            return QMessageBox::Yes;
        });
        QCOMPARE(m_restarts, 0);
        QCOMPARE(bytes_of(per_user_dir() + "/ALL_conf_msg.ini"), before);
    }

    void stored_language_is_used_at_start()
    {
        QDir().mkpath(per_user_dir());
        QVERIFY(QFile::copy(program_dir() + "/ALL_conf_msg.ini", per_user_dir() + "/ALL_conf_msg.ini"));
        open_ini(per_user_dir() + "/ALL_conf_msg.ini")->setValue("MainSetting/language", 1);
        // The stored language is applied at construction, before any signal_init.
        MainWindow w;
        QVERIFY(w.files().english());
        QCOMPARE(w.windowTitle(), QString("Ombrel Programmer"));
        QVERIFY(child<QAction>(&w, "action_english")->isChecked());
        QCOMPARE(worker_text(w, "OPERATION_TIPS/menu_file"), QString("File"));
    }

    void entries_emit_their_own_request_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("signal");
        QTest::newRow("clear programmer") << "action_clear_writer" << "signal_clear_writer()";
        QTest::newRow("clear hardware version") << "action_clear_version" << "signal_clear_fir_version()";
        QTest::newRow("firmware update") << "action_fam_update" << "signal_firmware_update()";
        QTest::newRow("connect") << "action_connect" << "signal_connect()";
        QTest::newRow("update check") << "action_view_update" << "signal_view_update()";
        QTest::newRow("custom data") << "pushButton_view_custom_data" << "signal_view_custom_data()";
    }
    void entries_emit_their_own_request()
    {
        QFETCH(QString, entry);
        QFETCH(QString, signal);
        MainWindow w;
        // Every parameterless request signal of the window, so that a wrong one shows.
        QStringList emitted;
        std::vector<QByteArray> signatures;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        const QMetaObject *meta = w.metaObject();
        // methodOffset skips signals inherited from Qt's base classes; the "2" prefix is what the
        // SIGNAL macro adds and what QSignalSpy's string constructor expects.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0)
                signatures.push_back("2" + method.methodSignature());
        }
        for (const QByteArray &signature : signatures)
            spies.push_back(std::make_unique<QSignalSpy>(&w, signature.constData()));
        if (auto *action = w.findChild<QAction *>(entry))
            action->trigger();
        else
            child<QPushButton>(&w, qPrintable(entry))->click();
        for (const auto &spy : spies)
            if (spy->count() > 0)
                emitted << QString::fromLatin1(spy->signal()) + QString::number(spy->count());
        // Exactly one signal may fire, once, e.g. "signal_connect()1".
        QCOMPARE(emitted, QStringList{signal + "1"});
    }

    void firmware_update_is_marked_needed_before_it_is_asked_for()
    {
        MainWindow w;
        bool needed_at_request = false;
        // The direct connection runs at emission time, in the window's thread, and the blocking
        // call into the worker runs after all work queued there earlier, so the flag shows what
        // the worker had before the request arrived.
        connect(&w, &MainWindow::signal_firmware_update, this, [&] {
            // Runs in the worker after everything queued before the request.
            QMetaObject::invokeMethod(w.worker(), [&] {
                needed_at_request = w.worker()->programmer_state().firmware_update_needed;
            }, Qt::BlockingQueuedConnection);
        }, Qt::DirectConnection);
        child<QAction>(&w, "action_fam_update")->trigger();
        QVERIFY(needed_at_request);
    }

    void configuration_user_stores_the_restored_chip()
    {
        // The saved index is no index of the list, so the restored first chip shows whether
        // the restore was stored.
        open_ini(program_dir() + "/ALL_conf_msg.ini")->setValue("MainSetting/current_chip_type", 99);
        // Two windows in turn over the same saved 99: the configuration role stores the restored
        // index 0, an ordinary user leaves 99.
        for (int config_user : {0, 1}) {
            login_flags.config_user = config_user;
            MainWindow w;
            emit w.signal_init();
            w.sync_settings();
            QCOMPARE(open_ini(program_dir() + "/ALL_conf_msg.ini")->value("MainSetting/current_chip_type").toInt(),
                     config_user ? 0 : 99);
        }
    }

    void chip_change_asks_for_the_file_again_in_red()
    {
        MainWindow w;
        w.slot_print_msg("earlier line");
        w.slot_change_input_file();
        auto *pane = child<QTextEdit>(&w, "textEdit_output_msg");
        // The request replaces the earlier line, so the pane holds only the prompt, in red.
        QCOMPARE(pane->toPlainText(), w.files().text("LOGIN/file_type_input_error"));
        QCOMPARE(pane->document()->firstBlock().begin().fragment().charFormat().foreground().color(),
                 QColor(Qt::red));
    }

    void cancelling_the_login_never_shows_the_window_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("cancelled") << int(QDialog::Rejected);
        QTest::newRow("accepted") << int(QDialog::Accepted);
    }
    void cancelling_the_login_never_shows_the_window()
    {
        QFETCH(int, answer);
        MainWindow w;
        QSignalSpy inits(&w, &MainWindow::signal_init);
        QDialog login;
        // The dialog handler answers in place of a real dialog; a rejected login shows nothing and
        // sends no signal_init, an accepted one shows the window and sends it once.
        set_dialog_handler([answer](QDialog &) { return answer; });
        const bool shown = log_in_and_show(w, login);
        set_dialog_handler(nullptr);
        const bool accepted = answer == QDialog::Accepted;
        QCOMPARE(shown, accepted);
        QCOMPARE(w.isVisible(), accepted);
        QCOMPARE(inits.count(), accepted ? 1 : 0);
    }

    void closing_the_window_closes_the_program_windows()
    {
        MainWindow w;
        w.show();
        child<QPushButton>(&w, "pushButton_exit")->click();
        QWidget *picture = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == "Dialog_interface_description" && top->isVisible())
                picture = top;
        QVERIFY(picture);
        w.close();
        // Closing the main window must also hide the picture it opened.
        QVERIFY(!picture->isVisible());
        QVERIFY(!w.isVisible());
    }

    void help_says_when_no_viewer_opens_the_manual()
    {
        // When no viewer opens the manual, the pane names the path of the Chinese manual.
        set_document_handler([](const QString &) { return false; });
        MainWindow w;
        child<QAction>(&w, "action_help")->trigger();
        set_document_handler([this](const QString &path) {
            m_documents << path;
            return true;
        });
        const QString manual = program_dir() + "/Doc/Ombrel烧录器使用说明.pdf";
        QCOMPARE(child<QTextEdit>(&w, "textEdit_output_msg")->toPlainText(),
                 w.files().text("OPERATION_TIPS/manual_not_opened").arg(manual));
    }

    void help_opens_the_manual_of_the_language()
    {
        MainWindow w;
        child<QAction>(&w, "action_help")->trigger();
        child<QAction>(&w, "action_english")->trigger();
        child<QAction>(&w, "action_help")->trigger();
        // The first help opens the Chinese manual and, after the switch, the second opens the
        // English one; each must be a real PDF of more than 10000 bytes.
        QCOMPARE(m_documents, QStringList({program_dir() + "/Doc/Ombrel烧录器使用说明.pdf",
                                           program_dir() + "/Doc/Instructions for using Ombrel burner.pdf"}));
        // Both manuals are shipped, as real documents.
        for (const QString &manual : m_documents) {
            QFile file(manual);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(manual));
            QVERIFY(file.read(5) == "%PDF-");
            QVERIFY(file.size() > 10000);
        }
    }

    void message_pane_keeps_colours_order_and_scrolls()
    {
        MainWindow w;
        w.resize(600, 300);
        w.show();
        // 60 black lines and one red line overflow a 600x300 pane; the checks need the last block
        // red, the first black, and the view scrolled to its end.
        for (int i = 0; i < 60; ++i)
            w.slot_print_msg(QString("line %1").arg(i));
        w.slot_print_msg("failure", Qt::red);
        auto *pane = child<QTextEdit>(&w, "textEdit_output_msg");
        const QTextBlock last = pane->document()->lastBlock();
        QCOMPARE(last.text(), QString("failure"));
        QCOMPARE(last.charFormat().foreground().color(), QColor(Qt::red));
        QCOMPARE(pane->document()->firstBlock().charFormat().foreground().color(), QColor(Qt::black));
        QCOMPARE(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum());
        QVERIFY(pane->verticalScrollBar()->maximum() > 0);
        child<QPushButton>(&w, "pushButton_clear")->click();
        QVERIFY(pane->toPlainText().isEmpty());
    }

    void worker_lines_reach_the_pane_in_order()
    {
        MainWindow w;
        // The signals are emitted in the worker's thread and reach the window queued;
        // processEvents delivers them in emission order.
        QMetaObject::invokeMethod(w.worker(), [&w] {
            emit w.worker()->signal_print_msg("first", Qt::black);
            emit w.worker()->signal_print_msg("second", Qt::red);
            emit w.worker()->signal_control_enable(false);
        }, Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
        QCOMPARE(child<QTextEdit>(&w, "textEdit_output_msg")->toPlainText(), QString("first\nsecond"));
        QVERIFY(!child<QPushButton>(&w, "pushButton_verify_burner")->isEnabled());
    }

    void control_enable_covers_buttons_and_menus()
    {
        MainWindow w;
        // All eight buttons and four menus must follow the flag in both directions.
        const char *buttons[] = {"pushButton_download_to_burner", "pushButton_verify_burner",
                                 "pushButton_view_custom_data", "pushButton_view_buffer", "pushButton_key",
                                 "pushButton_clear", "pushButton_about", "pushButton_exit"};
        const char *menus[] = {"menu_file", "menu_H", "menu_set", "menu_tool"};
        for (bool flag : {false, true}) {
            w.slot_control_enable(flag);
            for (const char *name : buttons)
                QCOMPARE(child<QPushButton>(&w, name)->isEnabled(), flag);
            for (const char *name : menus)
                QCOMPARE(child<QMenu>(&w, name)->isEnabled(), flag);
        }
    }

    void hardware_version_entry_sends_401()
    {
        MainWindow w;
        QSignalSpy spy(&w, &MainWindow::signal_fir_version);
        child<QAction>(&w, "actionv4_1")->trigger();
        QCOMPARE(spy.count(), 1);
        // The signal carries a pointer to bytes; only its first two values are checked.
        const auto *data = spy.at(0).at(0).value<unsigned char *>();
        QCOMPARE(int(data[0]), 0x01);
        QCOMPARE(int(data[1]), 0x91);
    }

    void about_box_shows_versions_from_user_configuration()
    {
        MainWindow w;
        QStringList labels;
        // The labels are collected inside the handler, before the dialog is accepted, since the
        // dialog is not reachable afterwards.
        set_dialog_handler([&labels](QDialog &dialog) {
            for (const QLabel *label : dialog.findChildren<QLabel *>())
                labels << label->text();
            return int(QDialog::Accepted);
        });
        child<QPushButton>(&w, "pushButton_about")->click();
        set_dialog_handler(nullptr);
        QVERIFY(labels.join("\n").contains("v0.02"));
        QVERIFY(labels.join("\n").contains("v4.01"));
    }

    void exit_button_shows_the_interface_picture_beside_the_window()
    {
        MainWindow w;
        w.show();
        child<QPushButton>(&w, "pushButton_exit")->click();
        QDialog *description = w.findChild<QDialog *>("Dialog_interface_description");
        // The picture is no child of the window but is a visible top-level widget, and the window
        // stays open.
        QVERIFY(!description);
        bool shown = false;
        for (QWidget *top : QApplication::topLevelWidgets())
            shown = shown || (top->objectName() == "Dialog_interface_description" && top->isVisible());
        QVERIFY(shown);
        QVERIFY(w.isVisible());
    }

    void chip_from_a_web_file_is_selected_by_name()
    {
        MainWindow w;
        emit w.signal_init();
        QSignalSpy connects(&w, &MainWindow::signal_connect);
        // A known name selects chip type 7 and connects once; an unknown name leaves chip type 1
        // and no further connect.
        w.slot_web_file_chip_nane("ZKD-4003");
        QCOMPARE(current_chip.chip_name, QString("ZKD-4003"));
        QCOMPARE(current_chip.chip_type, 7);
        QCOMPARE(connects.count(), 1);
        w.slot_web_file_chip_nane("ZKQ-9999");
        QCOMPARE(current_chip.chip_type, 1);
        QCOMPARE(connects.count(), 1);
    }
};

OMBREL_TEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
