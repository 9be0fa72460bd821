/*
 * Tests the configuration layer: rounding volts to codes, reading chip groups from the catalogue
 * INI file, language texts with fallback, telling apart kinds of damaged catalogues, per-user
 * copies of the shipped files, and the ProgramFiles object that reports what it could not read or
 * save. Each test builds its input as INI bytes, a named pipe, a missing path, a read-only folder
 * or a changed HOME, then checks what open_ini, load_chip_settings, Texts::load, check_catalogue
 * or ProgramFiles return. Tests that use per-user copies first delete the user folder, so
 * ensure_user_copies starts again from the shipped masters. initTestCase has to pass before any of
 * the permission checks mean anything, and tests that change HOME save it and set it back.
 */
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/catalogue_check.h"
#include "config/chip_settings.h"
#include "config/file_messages.h"
#include "config/program_files.h"
#include "config/ini_file.h"
#include "config/texts.h"
#include "config/user_paths.h"
#include "support/permission_bits.h"
#include "support/test_home.h"

class TestConfig : public QObject {
    Q_OBJECT
private:
    // Scratch folder shared by every test of this object; it lasts as long as the object, so
    // write_file names and the program folder are reused from one test to the next.
    QTemporaryDir m_dir;

    // An unopenable file yields a fixed marker, not empty bytes, so a missing copy never compares
    // equal to an empty master.
    static QByteArray bytes_of(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }

    // A program folder with the shipped files from the source tree: other tests rewrite
    // the copies beside the program.
    QString shipped_program_dir()
    {
        const QString program_dir = m_dir.path() + "/program";
        // Emptied first so a rewritten language file or a pipe left by an earlier test cannot leak
        // in; QFile::copy does not overwrite an existing file.
        QDir(program_dir).removeRecursively();
        QDir().mkpath(program_dir + "/language");
        for (const char *name : {"ALL_chip_msg.ini", "ALL_conf_msg.ini", "language/chinese.ini", "language/english.ini"})
            QFile::copy(QStringLiteral(OMBREL_SOURCE_DIR "/data/") + name, program_dir + "/" + name);
        return program_dir;
    }

    // The file is truncated, so a reused name never keeps bytes from an earlier test; open and
    // write results are not checked.
    QString write_file(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.path() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }

private slots:
    // Each row gives volts and the expected code, which is tenths rounded half away from zero:
    // 12.45 gives 125, -1.25 gives -13, and 6.849 and 6.845 give 68.49 and 68.45 tenths, both
    // below the half, so 68. A NaN input is expected to give 0.
    void volt_code_rounds_half_away_from_zero_data()
    {
        QTest::addColumn<double>("volts");
        QTest::addColumn<int>("code");
        QTest::newRow("6.8") << 6.8 << 68;
        QTest::newRow("12.45 half up") << 12.45 << 125;
        QTest::newRow("12.44") << 12.44 << 124;
        QTest::newRow("5.05") << 5.05 << 51;
        QTest::newRow("6.849 stays below the half") << 6.849 << 68;
        QTest::newRow("6.845 stays below the half") << 6.845 << 68;
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("negative half") << -1.25 << -13;
        QTest::newRow("not a number") << std::nan("") << 0;
    }
    void volt_code_rounds_half_away_from_zero()
    {
        QFETCH(double, volts);
        QFETCH(int, code);
        QCOMPARE(volt_code(volts), code);
    }

    // Two groups carry the name ZKX-1 behind different two-character prefixes. The name list keeps
    // both and drops the prefix, and the expected chip_type 3 shows that the a1 group is used
    // although a2 comes first in the file.
    void catalogue_loads_first_group_of_a_name()
    {
        const QString path = write_file("first.ini",
                                        "[a2ZKX-1]\nchip_type=5\n"
                                        "[a1ZKX-1]\nchip_type=3\ncode_size=4096\nmemory_width=16\nProVPP=6.8\nProVDD=3.3\n"
                                        "description=\"中文描述，带逗号\"\nEdescription=\"English, with comma\"\n"
                                        "FreTrim=1\nFreTrimDif=7\nFreCommendData=64\nCrcsign=1\nIDEnable=1\n"
                                        "IDCode=4660\nOnOffDelay480=1\n"
                                        "[b1ZKY-2]\nchip_type=2\n");
        const auto catalogue = open_ini(path);
        QCOMPARE(catalogue_chip_names(*catalogue), QStringList({"ZKX-1", "ZKX-1", "ZKY-2"}));
        ChipSettings chip;
        QVERIFY(load_chip_settings(*catalogue, "ZKX-1", chip));
        QCOMPARE(chip.chip_type, 3);
        QCOMPARE(chip.code_size, 4096u);
        QCOMPARE(chip.memory_width, 16);
        // Volts are kept as codes: ProVPP 6.8 becomes 68 and ProVDD 3.3 becomes 33, as in the
        // rounding rows.
        QCOMPARE(chip.vpp_code, 68);
        QCOMPARE(chip.vdd_code, 33);
        // The quotes keep each comma inside one string; an unquoted comma would make the INI
        // reader return a list.
        QCOMPARE(chip.description, QString("中文描述，带逗号"));
        QCOMPARE(chip.Edescription, QString("English, with comma"));
        QVERIFY(chip.FreTrim && chip.Crcsign && chip.IDEnable && chip.OnOffDelay480);
        QCOMPARE(chip.FreTrimDif, 7);
        QCOMPARE(chip.FreCommendData, 64);
        // The file holds 4660, which is the decimal form of 0x1234.
        QCOMPARE(chip.IDCode, 0x1234);
        QCOMPARE(chip.chip_name, QString("ZKX-1"));
    }

    void catalogue_reads_missing_and_bad_values_as_zero()
    {
        // None of these values parses as a number, and the group has no description.
        const QString path = write_file("bad.ini", "[a1ZKZ]\nchip_type=abc\ncode_size=-\nProVPP=x\n");
        const auto catalogue = open_ini(path);
        ChipSettings chip;
        // Preset to a non-zero value, so the check below proves a bad value overwrites the field
        // with 0 and does not leave the old one.
        chip.chip_type = 9;
        QVERIFY(load_chip_settings(*catalogue, "ZKZ", chip));
        QCOMPARE(chip.chip_type, 0);
        QCOMPARE(chip.code_size, 0u);
        QCOMPARE(chip.vpp_code, 0);
        QVERIFY(chip.description.isEmpty());
        // A name with no group returns false.
        QVERIFY(!load_chip_settings(*catalogue, "absent", chip));
    }

    void catalogue_of_a_missing_or_binary_file_is_empty_data()
    {
        // One row holds no bytes at all, the other arbitrary bytes with NULs; neither may yield a
        // chip group.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe[\x01\x02]\x00=\xff", 10);
    }
    void catalogue_of_a_missing_or_binary_file_is_empty()
    {
        QFETCH(QByteArray, content);
        const auto catalogue = open_ini(write_file("odd.ini", content));
        ChipSettings chip;
        QVERIFY(!load_chip_settings(*catalogue, "ZKA-1001", chip));
        // This path is never written, so it stands for a missing file, which must give an empty
        // name list rather than fail.
        const auto missing = open_ini(m_dir.path() + "/none.ini");
        QVERIFY(catalogue_chip_names(*missing).isEmpty());
    }

    void texts_fall_back_to_the_other_language_data()
    {
        // own is the preferred language file and fallback the other one. Each row gives the
        // expected text of a key that both files hold, of a key that only the fallback holds, and
        // the file names that Texts::load should list as unreadable.
        QTest::addColumn<QByteArray>("own");      // "-" for no file
        QTest::addColumn<QByteArray>("fallback"); // "-" for no file
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("only_in_fallback");
        QTest::addColumn<QStringList>("unreadable"); // file names
        const QByteArray zh = "[OPERATION_TIPS]\nlog_name=中文\n";
        const QByteArray en = "[OPERATION_TIPS]\nlog_name=English\nextra=only here\n";
        // A file that parses but lacks the texts group counts as unreadable as well. When neither
        // file helps, the key itself comes back as the text.
        QTest::newRow("both read") << zh << en << "中文" << "only here" << QStringList();
        QTest::newRow("own missing") << QByteArray("-") << en << "English" << "only here" << QStringList{"own.ini"};
        QTest::newRow("own random bytes") << QByteArray("\x8f\x00\xff[\x01=\x02\n", 9) << en << "English"
                                          << "only here" << QStringList{"own.ini"};
        QTest::newRow("own without texts") << QByteArray("[x]\ny=1\n") << en << "English" << "only here"
                                           << QStringList{"own.ini"};
        QTest::newRow("both missing: the key") << QByteArray("-") << QByteArray("-") << "OPERATION_TIPS/log_name"
                                               << "OPERATION_TIPS/extra" << QStringList{"own.ini", "other.ini"};
    }
    void texts_fall_back_to_the_other_language()
    {
        QFETCH(QByteArray, own);
        QFETCH(QByteArray, fallback);
        QFETCH(QString, title);
        QFETCH(QString, only_in_fallback);
        QFETCH(QStringList, unreadable);
        QTemporaryDir dir;
        for (const auto &file : {std::make_pair(QStringLiteral("own.ini"), own),
                                 std::make_pair(QStringLiteral("other.ini"), fallback)}) {
            // A "-" row writes nothing, so the file is really absent.
            if (file.second == "-")
                continue;
            QFile f(dir.filePath(file.first));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file.second);
        }
        const auto texts = Texts::load(dir.filePath("own.ini"), dir.filePath("other.ini"));
        QCOMPARE(texts->text("OPERATION_TIPS/log_name"), title);
        QCOMPARE(texts->text("OPERATION_TIPS/extra"), only_in_fallback);
        QStringList names;
        // Only file names are compared, since the temporary folder differs on every run.
        for (const QString &path : texts->unreadable())
            names << QFileInfo(path).fileName();
        QCOMPARE(names, unreadable);
    }

    void a_named_pipe_is_no_language_file()
    {
        QTemporaryDir dir;
        const QString pipe = dir.filePath("chinese.ini");
        // The pipe takes the place of a language file.
        QVERIFY(mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        // Reading it would wait for a writer for ever.
        const auto texts = Texts::load(pipe);
        // The test returning at all shows load did not block; the pipe is listed as unreadable and
        // lookups give back the key.
        QCOMPARE(texts->unreadable(), QStringList{pipe});
        QCOMPARE(texts->text("OPERATION_TIPS/log_name"), QString("OPERATION_TIPS/log_name"));
    }

    void damaged_catalogues_are_named_data()
    {
        // read is the number of chip groups the INI reader returns and written the number of
        // groups present in the raw bytes. Fewer read than written is hidden_chips, as in the
        // unbalanced quote row with 1 of 3. CR LF line ends must still count as sound, while bytes
        // that are not text, a file with no chip group, and a missing path or pipe each give their
        // own damage with zero counts.
        QTest::addColumn<QByteArray>("content"); // "-": no file, "|": a named pipe
        QTest::addColumn<int>("damage");
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("written");
        const QByteArray good = "[a1ZKA-1001]\nchip_type=2\n[a2ZKA-1002]\nchip_type=2\n[a3ZKC-3001]\nchip_type=5\n";
        QTest::newRow("sound") << good << int(CatalogueDamage::none) << 3 << 3;
        QTest::newRow("CR LF line ends") << QByteArray(good).replace("\n", "\r\n") << int(CatalogueDamage::none) << 3 << 3;
        // The quote swallows the rest of the file into one value.
        QTest::newRow("unbalanced quote") << QByteArray(good).replace("chip_type=2\n[a2", "description=\"half\nchip_type=2\n[a2")
                                          << int(CatalogueDamage::hidden_chips) << 1 << 3;
        QTest::newRow("UTF-16") << QByteArray("\xff\xfe[\0a\0\x31\0Z\0]\0\n\0", 14) << int(CatalogueDamage::not_text)
                                << 0 << 0;
        QTest::newRow("random bytes") << QByteArray("\x93\x17\xc4[\xee]=\x01\x80\n", 10) << int(CatalogueDamage::not_text)
                                      << 0 << 0;
        QTest::newRow("no chips") << QByteArray("; nothing here\n") << int(CatalogueDamage::no_chips) << 0 << 0;
        QTest::newRow("empty") << QByteArray() << int(CatalogueDamage::no_chips) << 0 << 0;
        QTest::newRow("missing") << QByteArray("-") << int(CatalogueDamage::file) << 0 << 0;
        QTest::newRow("named pipe") << QByteArray("|") << int(CatalogueDamage::file) << 0 << 0;
    }
    void damaged_catalogues_are_named()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, damage);
        QFETCH(int, read);
        QFETCH(int, written);
        QTemporaryDir dir;
        const QString path = dir.filePath("ALL_chip_msg.ini");
        // "|" makes a named pipe and "-" leaves the path absent; any other content is written as
        // it is.
        if (content == "|") {
            QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (content != "-") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const CatalogueCheck check = check_catalogue(path);
        QCOMPARE(int(check.damage), damage);
        QCOMPARE(check.groups_read, read);
        QCOMPARE(check.groups_written, written);
        // English texts come from the language folder next to the test binary.
        const auto english = Texts::load(QCoreApplication::applicationDirPath() + "/language/english.ini");
        const QString text = catalogue_problem_text(*english, check, path);
        // The problem text must be empty exactly when there is no damage, and otherwise it must
        // name the file's path.
        QCOMPARE(text.isEmpty(), damage == int(CatalogueDamage::none));
        QVERIFY(text.isEmpty() || text.contains(path));
    }

    void shipped_catalogue_is_sound()
    {
        // The catalogue copied next to the test binary must come out with no damage.
        QCOMPARE(int(check_catalogue(QCoreApplication::applicationDirPath() + "/ALL_chip_msg.ini").damage),
                 int(CatalogueDamage::none));
    }

    void built_in_model_table_data()
    {
        // Each row maps a model name to the chip_type expected from chip_type_for_model. The
        // lowercase name, the unknown ZKO-0810 and the empty string all expect 1, so the match is
        // case-sensitive.
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("chip_type");
        const struct {
            const char *model;
            int type;
        } rows[] = {{"ZKA-1001", 2}, {"ZKA-1002", 2}, {"ZKA-1002B", 2}, {"ZKB-2001", 3}, {"ZKB-2002", 3},
                    {"ZKB-2003", 3}, {"ZKA-1003", 4}, {"ZKC-3001", 5},  {"ZKD-4001", 6}, {"ZKD-4002", 6},
                    {"ZKD-4003", 7}, {"ZKE-5001", 8}, {"ZKE-5002", 8},  {"ZKD-4004", 9}, {"ZKD-4005", 10},
                    {"ZKO-0810", 1}, {"zkb-2002", 1}, {"", 1}};
        for (const auto &r : rows)
            QTest::newRow(r.model[0] ? r.model : "empty") << QString(r.model) << r.type;
    }
    void built_in_model_table()
    {
        QFETCH(QString, model);
        QFETCH(int, chip_type);
        QCOMPARE(chip_type_for_model(model), chip_type);
    }

    // Every chip in the shipped catalogue must load and stay inside the checked ranges. A chip of
    // any type other than 1 must have the type that the model table gives its name. Type 1 chips
    // are only counted, and at least two are required. Each of the types 2 to 10 must be reached
    // by some name.
    void shipped_catalogue_agrees_with_the_model_table()
    {
        const auto catalogue = open_ini(QCoreApplication::applicationDirPath() + "/ALL_chip_msg.ini");
        const QStringList names = catalogue_chip_names(*catalogue);
        int otp = 0;
        for (const QString &name : names) {
            ChipSettings chip;
            QVERIFY(load_chip_settings(*catalogue, name, chip));
            QVERIFY2(chip.chip_type >= 1 && chip.chip_type <= 10, qPrintable(name));
            QVERIFY2(chip.code_size > 0 && chip.code_size <= 0x20000, qPrintable(name));
            QVERIFY2(chip.memory_width == 8 || chip.memory_width == 16, qPrintable(name));
            QVERIFY2(!chip.description.isEmpty() && !chip.Edescription.isEmpty(), qPrintable(name));
            if (chip.chip_type == 1)
                ++otp;
            else
                QCOMPARE(chip.chip_type, chip_type_for_model(name));
        }
        QVERIFY(otp >= 2);
        for (int type = 2; type <= 10; ++type) {
            bool present = false;
            for (const QString &name : names)
                present = present || chip_type_for_model(name) == type;
            QVERIFY2(present, qPrintable(QString("chip_type %1").arg(type)));
        }
    }

    // A failure here skips every other test, since the permission tests below depend on the
    // process obeying permission bits.
    void initTestCase() { QVERIFY(obey_permission_bits()); }

    void per_user_files_are_recreated_and_reset()
    {
        const QString program_dir = shipped_program_dir();
        const UserPaths paths = compute_user_paths(program_dir);

        // Deleting the user folder makes ensure_user_copies create both copies again from the
        // masters.
        QDir(QFileInfo(paths.user_conf_file).path()).removeRecursively();
        ensure_user_copies(paths);
        QCOMPARE(bytes_of(paths.user_chip_file), bytes_of(paths.master_chip_file));
        QCOMPARE(bytes_of(paths.user_conf_file), bytes_of(paths.master_conf_file));

        // Existing copies stay; a reset replaces both. The bytes are compared: QSettings
        // skips reading a file again when its size and time did not change.
        for (const QString &copy : {paths.user_chip_file, paths.user_conf_file}) {
            QFile f(copy);
            QVERIFY(f.open(QIODevice::Append));
            f.write("\n[zzChanged]\nkey=1\n");
        }
        // Taken after the append; ensure_user_copies must leave these bytes alone, and only
        // replace_user_copies may bring the masters back.
        const QByteArray changed_chips = bytes_of(paths.user_chip_file);
        const QByteArray changed_conf = bytes_of(paths.user_conf_file);
        ensure_user_copies(paths);
        QCOMPARE(bytes_of(paths.user_chip_file), changed_chips);
        QCOMPARE(bytes_of(paths.user_conf_file), changed_conf);
        QVERIFY(replace_user_copies(paths));
        QCOMPARE(bytes_of(paths.user_chip_file), bytes_of(paths.master_chip_file));
        QCOMPARE(bytes_of(paths.user_conf_file), bytes_of(paths.master_conf_file));
    }

    void per_user_paths_follow_home()
    {
        // The program folder is only used as a path prefix here, so it need not exist.
        const UserPaths paths = compute_user_paths("/opt/ombrel");
        const QString home = QDir::homePath();
        QCOMPARE(paths.user_chip_file, home + "/.local/share/Varnel/Ombrel/ALL_chip_msg.ini");
        QCOMPARE(paths.user_conf_file, home + "/.local/share/Varnel/Ombrel/ALL_conf_msg.ini");
        QCOMPARE(paths.temp_dir, home + "/.local/Local/Temp");
        QCOMPARE(paths.master_chip_file, QString("/opt/ombrel/ALL_chip_msg.ini"));
        QCOMPARE(paths.master_conf_file, QString("/opt/ombrel/ALL_conf_msg.ini"));
        QCOMPARE(paths.chinese_file, QString("/opt/ombrel/language/chinese.ini"));
        QCOMPARE(paths.english_file, QString("/opt/ombrel/language/english.ini"));
    }

    void per_user_copies_are_private()
    {
        const QString program_dir = shipped_program_dir();
        const UserPaths paths = compute_user_paths(program_dir);
        // Removing all of .local makes the parent folders new too, so their modes also come from
        // ensure_user_copies.
        QDir(QDir::homePath() + "/.local").removeRecursively();
        ensure_user_copies(paths);
        // The configuration keeps the remembered password.
        const QFile::Permissions owner_only_dir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const QFile::Permissions owner_only_file = QFile::ReadOwner | QFile::WriteOwner;
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther;
        for (const QString &dir : {QDir::homePath() + "/.local/share/Varnel/Ombrel", QDir::homePath() + "/.local/share/Varnel"}) {
            // Masking with the owner and the group and other bits, and expecting only the owner
            // bits, means the owner has full access while group and others have none.
            QCOMPARE(QFile::permissions(dir) & (owner_only_dir | others), owner_only_dir);
        }
        for (const QString &file : {paths.user_chip_file, paths.user_conf_file})
            QCOMPARE(QFile::permissions(file) & (owner_only_file | others), owner_only_file);
        QVERIFY(replace_user_copies(paths));
        // A reset must not leave the configuration open to group or others.
        QCOMPARE(QFile::permissions(paths.user_conf_file) & others, QFile::Permissions());
    }

    void home_comes_from_the_account_when_unset_data()
    {
        // Each row blanks HOME in a different way: set to an empty value, or removed.
        QTest::addColumn<bool>("unset");
        QTest::newRow("empty") << false;
        QTest::newRow("unset") << true;
    }
    void home_comes_from_the_account_when_unset()
    {
        QFETCH(bool, unset);
        const QByteArray saved = qgetenv("HOME");
        if (unset)
            qunsetenv("HOME");
        else
            qputenv("HOME", QByteArray());
        // The empty or missing HOME must be filled in from the account's entry in the password
        // database.
        QVERIFY(ensure_home_folder());
        const QByteArray taken = qgetenv("HOME");
        // HOME is put back before the compare, so a failed compare still leaves it as it was.
        qputenv("HOME", saved);
        QCOMPARE(taken, QByteArray(getpwuid(getuid())->pw_dir));
    }

    void program_files_say_what_they_could_not_do()
    {
        const QString program_dir = shipped_program_dir();
        const UserPaths paths = compute_user_paths(program_dir);
        // A fresh user folder, so the first ProgramFiles sees sound files and must report no
        // warnings and no catalogue problem.
        QDir(QFileInfo(paths.user_conf_file).path()).removeRecursively();
        {
            // Each ProgramFiles lives in its own block, so it is gone before the next step changes
            // the files.
            ProgramFiles files(program_dir);
            QCOMPARE(files.warnings(), QStringList());
            QCOMPARE(files.catalogue_problem(), QString());
        }
        // A damaged language file: its texts come from the other one, and it is named.
        QFile damaged(program_dir + "/language/chinese.ini");
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Bytes that are not a language file.
        damaged.write("\x8f\x00\xff[\x01=\x02", 8);
        damaged.close();
        {
            ProgramFiles files(program_dir);
            // The Chinese choice is kept while its texts come from the English file, and the
            // warning names the damaged file.
            QVERIFY(!files.english());
            QCOMPARE(files.text("OPERATION_TIPS/log_name"), QString("Ombrel Programmer"));
            QCOMPARE(files.warnings(), QStringList{files.text("OPERATION_TIPS/language_file_unreadable")
                                                       .arg(program_dir + "/language/chinese.ini")});
        }
        // Removed first because QFile::copy does not overwrite.
        QFile::remove(program_dir + "/language/chinese.ini");
        QVERIFY(QFile::copy(QStringLiteral(OMBREL_SOURCE_DIR "/data/language/chinese.ini"),
                            program_dir + "/language/chinese.ini"));
        // A named pipe in place of the configuration would block the reader.
        QFile::remove(paths.user_conf_file);
        QVERIFY(mkfifo(QFile::encodeName(paths.user_conf_file).constData(), 0600) == 0);
        {
            ProgramFiles files(program_dir);
            files.use_english(true);
            QCOMPARE(files.warnings(), QStringList{files.text("OPERATION_TIPS/file_not_regular").arg(paths.user_conf_file)});
            // The pipe yields no settings, so the language key falls back to 0.
            QCOMPARE(files.user_conf().value("MainSetting/language").toInt(), 0);
        }
        QFile::remove(paths.user_conf_file);

        // A home where nothing can be created: the shipped catalogue is read, and nothing
        // can be saved, which is said.
        const QByteArray saved = qgetenv("HOME");
        // A regular file used as a folder on the path, so nothing can be created under the HOME
        // below it.
        const QString blocked = m_dir.path() + "/a-file";
        QFile block(blocked);
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.close();
        qputenv("HOME", QFile::encodeName(blocked + "/home"));
        {
            ProgramFiles files(program_dir);
            files.use_english(true);
            const UserPaths blocked_paths = compute_user_paths(program_dir);
            QCOMPARE(files.warnings(), QStringList{files.text("OPERATION_TIPS/settings_not_saved").arg(blocked_paths.user_conf_file)});
            // The catalogue is still read from the program folder: more than ten chips and no
            // catalogue problem.
            QVERIFY(files.chip_names().size() > 10);
            QCOMPARE(files.catalogue_problem(), QString());
        }
        qputenv("HOME", saved);
    }

    // The program makes its copies private again at every start, so a read-only copy is one
    // in a read-only folder.
    void read_only_copies_are_said()
    {
        const QString program_dir = shipped_program_dir();
        const UserPaths paths = compute_user_paths(program_dir);
        const QString user_dir = QFileInfo(paths.user_conf_file).path();
        QDir(user_dir).removeRecursively();
        ensure_user_copies(paths);
        // The owner may still read and list the folder but may no longer write in it, so saving
        // the configuration fails.
        QVERIFY(QFile::setPermissions(user_dir, QFile::ReadOwner | QFile::ExeOwner));
        // Gives back write permission when the test ends, even after a failed check, so later
        // tests can delete the folder.
        struct Writable {
            QString dir;
            ~Writable() { QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
        } writable{user_dir};
        ProgramFiles files(program_dir);
        files.use_english(true);
        QCOMPARE(files.warnings(), QStringList{files.text("OPERATION_TIPS/settings_not_saved").arg(paths.user_conf_file)});
    }

    // The chip chosen last stays in the master configuration beside the program where that
    // can be written; an installed program's folder cannot, and the per-user copy keeps it.
    // Neither is a problem worth telling the operator.
    void chip_choice_is_kept_where_it_can_be_written_data()
    {
        // An empty value leaves everything writable, "file" makes only the master configuration
        // read-only, and "folder" also makes the program folder read-only.
        QTest::addColumn<QString>("read_only");
        QTest::addColumn<bool>("in_master");
        QTest::newRow("writable program folder") << "" << true;
        QTest::newRow("read-only master file") << "file" << false;
        QTest::newRow("read-only program folder") << "folder" << false;
    }
    void chip_choice_is_kept_where_it_can_be_written()
    {
        QFETCH(QString, read_only);
        QFETCH(bool, in_master);
        const QString program_dir = shipped_program_dir();
        const UserPaths paths = compute_user_paths(program_dir);
        QDir(QFileInfo(paths.user_conf_file).path()).removeRecursively();
        ensure_user_copies(paths);
        // Restores both permissions on exit so later tests can empty the program folder.
        struct Writable {
            QString dir, file;
            ~Writable()
            {
                QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            }
        } writable{program_dir, paths.master_conf_file};
        if (!read_only.isEmpty())
            QVERIFY(QFile::setPermissions(paths.master_conf_file, QFile::ReadOwner));
        if (read_only == QLatin1String("folder"))
            QVERIFY(QFile::setPermissions(program_dir, QFile::ReadOwner | QFile::ExeOwner));
        const QString key = QStringLiteral("MainSetting/current_chip_type");
        {
            ProgramFiles files(program_dir);
            // A fresh copy has no saved chip yet, so the index reads as 0.
            QCOMPARE(files.saved_chip_index(), 0);
            files.save_chip_index(3);
            files.sync();
            // Falling back to the user copy gives no warning.
            QCOMPARE(files.warnings(), QStringList());
        }
        // A new ProgramFiles finds the 3 in whichever file took it.
        QCOMPARE(ProgramFiles(program_dir).saved_chip_index(), 3);
        // Exactly one of the two files holds 3; the other lacks the key, which reads as 0.
        QCOMPARE(open_ini(paths.master_conf_file)->value(key).toInt(), in_master ? 3 : 0);
        QCOMPARE(open_ini(paths.user_conf_file)->value(key).toInt(), in_master ? 0 : 3);
    }

    void a_damaged_catalogue_is_offered_for_restoring()
    {
        const QString program_dir = shipped_program_dir();
        const UserPaths paths = compute_user_paths(program_dir);
        QDir(QFileInfo(paths.user_conf_file).path()).removeRecursively();
        ensure_user_copies(paths);
        QFile damaged(paths.user_chip_file);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The open quote hides the second group: 1 of 2 chips is read, and these are the numbers
        // passed to the reason text below.
        damaged.write("[a1ZKA-1001]\ndescription=\"open\nchip_type=2\n[a2ZKA-1002]\nchip_type=2\n");
        damaged.close();
        ProgramFiles files(program_dir);
        files.use_english(true);
        const QString english_reason = files.text("OPERATION_TIPS/catalogue_hidden_chips").arg(1).arg(2);
        // The reason is nested inside the damaged-catalogue message, next to the path of the user
        // copy.
        QCOMPARE(files.catalogue_problem(),
                 files.text("OPERATION_TIPS/catalogue_damaged").arg(paths.user_chip_file, english_reason));
        // Restoring copies the master over the user copy, which clears the problem and brings back
        // the full chip list.
        QVERIFY(files.restore_catalogue());
        QCOMPARE(files.catalogue_problem(), QString());
        QCOMPARE(bytes_of(paths.user_chip_file), bytes_of(paths.master_chip_file));
        QVERIFY(files.chip_names().size() > 10);
    }
};

OMBREL_TEST_MAIN(TestConfig)
#include "test_config.moc"
