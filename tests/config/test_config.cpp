#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "config/chip_settings.h"
#include "config/ini_file.h"
#include "config/texts.h"
#include "config/user_paths.h"
#include "support/test_home.h"

class TestConfig : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString write_file(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.path() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }

private slots:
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
        QCOMPARE(chip.vpp_code, 68);
        QCOMPARE(chip.vdd_code, 33);
        QCOMPARE(chip.description, QString("中文描述，带逗号"));
        QCOMPARE(chip.Edescription, QString("English, with comma"));
        QVERIFY(chip.FreTrim && chip.Crcsign && chip.IDEnable && chip.OnOffDelay480);
        QCOMPARE(chip.FreTrimDif, 7);
        QCOMPARE(chip.FreCommendData, 64);
        QCOMPARE(chip.IDCode, 0x1234);
        QCOMPARE(chip.chip_name, QString("ZKX-1"));
    }

    void catalogue_reads_missing_and_bad_values_as_zero()
    {
        const QString path = write_file("bad.ini", "[a1ZKZ]\nchip_type=abc\ncode_size=-\nProVPP=x\n");
        const auto catalogue = open_ini(path);
        ChipSettings chip;
        chip.chip_type = 9;
        QVERIFY(load_chip_settings(*catalogue, "ZKZ", chip));
        QCOMPARE(chip.chip_type, 0);
        QCOMPARE(chip.code_size, 0u);
        QCOMPARE(chip.vpp_code, 0);
        QVERIFY(chip.description.isEmpty());
        QVERIFY(!load_chip_settings(*catalogue, "absent", chip));
    }

    void catalogue_of_a_missing_or_binary_file_is_empty_data()
    {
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
        const auto missing = open_ini(m_dir.path() + "/none.ini");
        QVERIFY(catalogue_chip_names(*missing).isEmpty());
        QVERIFY(Texts::load(m_dir.path() + "/none.ini")->text("OPERATION_TIPS/log_name").isEmpty());
    }

    void built_in_model_table_data()
    {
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

    void per_user_files_are_recreated_and_reset()
    {
        const QString program_dir = m_dir.path() + "/program";
        QDir().mkpath(program_dir);
        // The shipped files come from the source tree: other tests rewrite the copies beside the program.
        QVERIFY(QFile::copy(QStringLiteral(OMBREL_SOURCE_DIR "/data/ALL_chip_msg.ini"), program_dir + "/ALL_chip_msg.ini"));
        QVERIFY(QFile::copy(QStringLiteral(OMBREL_SOURCE_DIR "/data/ALL_conf_msg.ini"), program_dir + "/ALL_conf_msg.ini"));
        const UserPaths paths = compute_user_paths(program_dir);
        QVERIFY(paths.user_conf_file.startsWith(QDir::homePath()));
        QVERIFY(paths.user_conf_file.endsWith("/Varnel/Ombrel/ALL_conf_msg.ini"));
        QVERIFY(paths.temp_dir.endsWith("/Local/Temp"));

        QDir(QFileInfo(paths.user_conf_file).path()).removeRecursively();
        ensure_user_copies(paths);
        QVERIFY(QFile::exists(paths.user_chip_file));
        QVERIFY(QFile::exists(paths.user_conf_file));

        {
            const auto conf = open_ini(paths.user_conf_file);
            conf->setValue("MainSetting/language", 1);
        }
        ensure_user_copies(paths);
        QCOMPARE(open_ini(paths.user_conf_file)->value("MainSetting/language").toInt(), 1);
        QVERIFY(replace_user_copies(paths));
        // The file's bytes: a settings object could answer from the cache of the replaced file.
        QFile copy(paths.user_conf_file);
        QFile master(program_dir + "/ALL_conf_msg.ini");
        QVERIFY(copy.open(QIODevice::ReadOnly) && master.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), master.readAll());
    }
};

OMBREL_TEST_MAIN(TestConfig)
#include "test_config.moc"
