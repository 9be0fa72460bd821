// ombrel-cli package, encrypt, decrypt and the downloads of a package and of an encrypted
// file, as separate processes against the emulator: what the programmer receives against a
// plain download of the same program with the same options, what the commands tell, and
// what they refuse with which exit status.
#include <QtTest>

#include "cli_process.h"
#include "config/program_files.h"
#include "packages/file_key.h"
#include "image/hex_records.h"
#include "support/test_home.h"

namespace {

struct Run {
    int exit_code = -1;
    QString out;
    QByteArray written; // every byte the programmer took, from the trace of the D2XX calls

    int errors() const { return out.count(QStringLiteral("error: ")); }
};

QByteArray file_bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program of length counting bytes at start.
QByteArray program_hex(int start, int length)
{
    QByteArray text;
    for (int offset = 0; offset < length; offset += 32) {
        QByteArray data;
        for (int i = offset; i < std::min(length, offset + 32); ++i)
            data.append(char(i * 5 + 3));
        text += hex_record(start + offset, 0x00, data);
    }
    return text + hex_eof();
}

QString english(const char *key)
{
    static ProgramFiles files(QCoreApplication::applicationDirPath());
    files.use_english(true);
    return files.text(QLatin1String(key));
}

// The bytes of every FT_Write line of a trace: "... wrote N -> FT_OK | e0 03 ...".
QByteArray written_bytes(const QString &trace)
{
    QByteArray bytes;
    for (const QString &line : trace.split(QLatin1Char('\n'))) {
        const int bar = line.indexOf(QLatin1String(" | "));
        if (line.contains(QLatin1String(" FT_Write(")) && bar > 0)
            bytes += QByteArray::fromHex(line.mid(bar + 3).toLatin1());
    }
    return bytes;
}

} // namespace

class TestCliFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    // ombrel-cli in English on a fresh emulator, tracing every USB call.
    Run cli(QStringList arguments) const
    {
        const QString trace = path(QStringLiteral("trace.txt"));
        QFile::remove(trace);
        arguments.replaceInStrings(QStringLiteral("DIR/"), dir.path() + QLatin1Char('/'));
        const QStringList common{QStringLiteral("--programmer=sim"), QStringLiteral("--lang=en"),
                                 QStringLiteral("--trace"), trace};
        const CliRun ran = run_cli(arguments + common);
        Run run;
        run.exit_code = ran.exit_code;
        run.out = ran.out;
        run.written = written_bytes(QString::fromLatin1(file_bytes(trace)));
        return run;
    }

    // The program (written as hex, prog.hex unless told), the options file when given,
    // and the arguments that name them.
    QStringList job(const QString &chip, int start, int length, const QByteArray &options,
                    const QString &hex = QStringLiteral("prog.hex")) const
    {
        write_test_file(path(hex), program_hex(start, length));
        QStringList arguments{"--chip", chip, "--hex", "DIR/" + hex};
        if (!options.isEmpty()) {
            write_test_file(path(QStringLiteral("options.ini")), options);
            arguments << "--options" << "DIR/options.ini";
        }
        return arguments;
    }

private slots:
    // A package written from a program and downloaded makes the programmer receive exactly
    // what a download of the program with the same options does, the connection included.
    void package_downloads_like_its_program_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<int>("size");
        QTest::newRow("flash, used area not at 0") << "ZKC-3001" << 0x1400 << 0x800 << QByteArray() << 302 + 0x800;
        QTest::newRow("flash, burn limit added, custom data")
            << "ZKD-4003" << 0 << 0x4000
            << QByteArray("[flash]\nburn_limit=1\nburn_count=300\nburn_add=1\ncustom_data=1\ncustom_address=1f000\n"
                          "word1=00001000\n")
            << 302 + 0x4000;
        QTest::newRow("OTP, word-wide, calibration")
            << "ZKO-1620" << 0x100 << 0x400
            << QByteArray("[otp]\nfre_calibration=1\nfre_address=8000\naccuracy=1\naccuracy_percent=4%\n")
            << 302 + 0x400;
    }
    void package_downloads_like_its_program()
    {
        QFETCH(QString, chip);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QByteArray, options);
        QFETCH(int, size);
        const QStringList arguments = job(chip, start, length, options);
        const Run plain = cli(QStringList{"download"} + arguments);
        QVERIFY2(plain.exit_code == 0 && plain.errors() == 0, qPrintable(plain.out));

        // A bare name gets its ".varnel".
        const Run create = cli(QStringList{"package", "create", "--out", "DIR/job"} + arguments);
        QVERIFY2(create.exit_code == 0 && create.errors() == 0, qPrintable(create.out));
        QVERIFY(create.out.endsWith(path(QStringLiteral("job.varnel\n"))));
        QVERIFY(create.written.isEmpty());
        QCOMPARE(file_bytes(path(QStringLiteral("job.varnel"))).size(), size);

        const Run show = cli({"package", "show", "DIR/job.varnel"});
        QCOMPARE(show.exit_code, 0);
        QVERIFY(show.written.isEmpty());
        const QStringList lines = show.out.split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 6), (QStringList{"", "配置文件导入成功", "配置文件信息如下:", "文件名:job.varnel",
                                               QString::asprintf("起始地址:0x%08x", start),
                                               QString::asprintf("末尾地址:0x%08X", start + length - 1)}));

        // The package names its chip; the one given does not matter.
        const Run download = cli({"download", "--package", "DIR/job.varnel", "--chip", "ZKA-1001"});
        QVERIFY2(download.exit_code == 0 && download.errors() == 0, qPrintable(download.out));
        QVERIFY(download.out.contains(QStringLiteral("配置文件导入成功")));
        QVERIFY(plain.written.size() > length * 2);
        QCOMPARE(download.written.toHex(), plain.written.toHex());
    }

    // A voice chip's package carries the voice data after the program and keeps the channel
    // mode the voice data takes; its download stores the program and the voice data.
    void voice_chip_package()
    {
        QStringList arguments = job(QStringLiteral("ZKD-4004"), 0, 0x1000, QByteArray());
        write_test_file(path(QStringLiteral("voice.bin")), QByteArray(0x3FC40, '\x3C'));
        arguments << "--voice" << "DIR/voice.bin";
        const Run create = cli(QStringList{"package", "create", "--out", "DIR/voice.varnel"} + arguments);
        QVERIFY2(create.exit_code == 0, qPrintable(create.out));
        const QByteArray package = file_bytes(path(QStringLiteral("voice.varnel")));
        QCOMPARE(package.size(), 302 + 0x1000 + 0x3FC40);
        QCOMPARE(int(package[301]), 2);
        QCOMPARE(package.right(0x3FC40), QByteArray(0x3FC40, '\x3C'));
        const Run download = cli({"download", "--package", "DIR/voice.varnel"});
        QVERIFY2(download.exit_code == 0 && download.errors() == 0, qPrintable(download.out));
        QVERIFY(download.out.contains(QStringLiteral("语音文件大小:261184")));
        // The program is verified on the first and third channels, the voice data on the others.
        QVERIFY2(download.out.contains(english("DATA_ERROR/chip1_error_no") + QLatin1Char('\n') +
                                       english("DATA_ERROR/chip3_error_no") + QLatin1Char('\n')),
                 qPrintable(download.out));
        QVERIFY(download.written.contains(QByteArray(16, '\x3C').replace("\x3C", "\x3C\x04")));
    }

    // An encrypted file, decrypted by the host whose key wrote it, makes the programmer
    // receive what a download of the plain program with the options the file carries does:
    // after the connection, the decryption's handshake, then the same bytes. Both files
    // are named "prog", so that the record's field naming the loaded file is the same too.
    void encrypted_file_downloads_like_its_program_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<bool>("stored_key");
        // A decrypted file's burn limit is always on, so the plain download sets it too.
        QTest::newRow("flash, key given")
            << "ZKC-3001" << QByteArray("[flash]\nauto_burn=1\nburn_limit=1\nburn_count=300\n") << false;
        QTest::newRow("flash, this host's key")
            << "ZKD-4003" << QByteArray("[flash]\nburn_limit=1\nburn_count=20\ncustom_data=1\ncustom_address=1f000\n"
                                        "word1=00001000\n")
            << true;
        QTest::newRow("OTP") << "ZKO-1620" << QByteArray("[otp]\nburn_limit=1\nburn_count=7\n") << false;
    }
    void encrypted_file_downloads_like_its_program()
    {
        QFETCH(QString, chip);
        QFETCH(QByteArray, options);
        QFETCH(bool, stored_key);
        QDir(dir.path()).mkpath(QStringLiteral("plain"));
        QDir(dir.path()).mkpath(QStringLiteral("encrypted"));
        const QStringList arguments = job(chip, 0x200, 0x600, options, QStringLiteral("plain/prog"));
        const Run plain = cli(QStringList{"download"} + arguments);
        QVERIFY2(plain.exit_code == 0 && plain.errors() == 0, qPrintable(plain.out));
        const Run connect = cli({"connect", "--chip", chip});
        QVERIFY(!connect.written.isEmpty());
        QVERIFY(plain.written.startsWith(connect.written));

        const Run encrypt = cli(QStringList{"encrypt", "--key", "40000", "--out", "DIR/encrypted/prog"} + arguments);
        QVERIFY2(encrypt.exit_code == 0 && encrypt.errors() == 0, qPrintable(encrypt.out));
        QVERIFY(encrypt.out.contains(english("OPERATION_TIPS/file_encry_success")));
        QCOMPARE(file_bytes(path(QStringLiteral("encrypted/prog"))).size(), 0x600 + 175);

        QStringList decrypt{"download", "--sdf", "DIR/encrypted/prog", "--chip", chip};
        if (stored_key) {
            ProgramFiles files(QCoreApplication::applicationDirPath());
            files.user_conf().setValue(QStringLiteral("OFFLINE/flash_self"), QString::number(file_key_setting(40000)));
        } else {
            decrypt << "--key" << "40000";
        }
        const Run download = cli(decrypt);
        QVERIFY2(download.exit_code == 0 && download.errors() == 0, qPrintable(download.out));
        QVERIFY(download.out.contains(english("OPERATION_TIPS/file_jiemi_succ")));
        const QByteArray handshake = QByteArray::fromHex("e0");
        QCOMPARE(download.written.toHex(),
                 (connect.written + handshake + plain.written.mid(connect.written.size())).toHex());

        const Run told = cli(QStringList{"decrypt", "DIR/encrypted/prog", "--chip", chip, "--key", "40000"});
        QCOMPARE(told.exit_code, 0);
        QVERIFY(told.written.isEmpty());
        QVERIFY2(told.out.contains(QStringLiteral("\n起始地址:0x00000200\n末尾地址:0x000007FF\n")), qPrintable(told.out));
    }

    // Every refusal: its status (1 a file or the programmer, 2 a refused input), one error
    // line, no file left behind and nothing sent past the connection.
    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("connects");
        const QStringList create{"package", "create", "--chip", "ZKC-3001", "--hex", "DIR/prog.hex"};
        QTest::newRow("package over the program's calibration")
            << create + QStringList{"--out", "DIR/refused", "--options", "DIR/calibration.ini"} << 2
            << english("OPERATION_TIPS/tem_ca_over") << false;
        QTest::newRow("package into a missing folder")
            << create + QStringList{"--out", "DIR/missing/job"} << 1
            << path(QStringLiteral("missing/job.varnel")) + QStringLiteral("文件创建失败，请检查目录权限") << false;
        QTest::newRow("package without output") << create << 1 << "--hex FILE and --out FILE name" << false;
        QTest::newRow("package cut short") << QStringList{"package", "show", "DIR/cut.varnel"} << 2
                                           << english("OPERATION_TIPS/package_short") << false;
        QTest::newRow("package missing") << QStringList{"download", "--package", "DIR/absent.varnel"} << 1
                                         << path(QStringLiteral("absent.varnel")) + QStringLiteral("文件打开失败，请检查目录权限")
                                         << false;
        QTest::newRow("cut package not downloaded") << QStringList{"download", "--package", "DIR/cut.varnel"} << 2
                                                    << english("OPERATION_TIPS/package_short") << false;
        QTest::newRow("neither create nor show") << QStringList{"package", "make"} << 1 << "package takes create or show"
                                                 << false;
        const QStringList encrypt{"encrypt", "--chip", "ZKC-3001", "--hex", "DIR/prog.hex", "--out", "DIR/refused.sdf"};
        QTest::newRow("key 0") << encrypt + QStringList{"--key", "0"} << 2 << english("offline_dialog_otp/hex") << false;
        QTest::newRow("key above 65535") << encrypt + QStringList{"--key", "65536"} << 2
                                         << english("offline_dialog_otp/hex") << false;
        QTest::newRow("no key") << encrypt << 1 << "--key K names" << false;
        QTest::newRow("encrypted into a missing folder")
            << QStringList{"encrypt", "--chip", "ZKC-3001", "--hex", "DIR/prog.hex", "--key", "40000", "--out",
                           "DIR/missing/job.sdf"}
            << 1 << english("OPERATION_TIPS/file_encry_fail") << false;
        QTest::newRow("decrypted with another key") << QStringList{"decrypt", "DIR/good.sdf", "--key", "40001"} << 2
                                                    << english("COMMUNICATION_ERROR/key_no") << false;
        QTest::newRow("encrypted file cut short") << QStringList{"decrypt", "DIR/cut.sdf", "--key", "40000"} << 2
                                                  << english("OPERATION_TIPS/file_sdf_damaged") << false;
        QTest::newRow("no stored key") << QStringList{"decrypt", "DIR/good.sdf"} << 2
                                       << english("COMMUNICATION_ERROR/key_no") << false;
        QTest::newRow("wrong key not downloaded")
            << QStringList{"download", "--sdf", "DIR/good.sdf", "--key", "12345", "--chip", "ZKC-3001"} << 2
            << english("COMMUNICATION_ERROR/key_no") << true;
    }
    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit_code);
        QFETCH(QString, said);
        QFETCH(bool, connects);
        write_test_file(path(QStringLiteral("prog.hex")), program_hex(0x1400, 0x800));
        write_test_file(path(QStringLiteral("calibration.ini")), "[flash]\ntemp_calibration=1\ntemp_address=1500\n");
        QCOMPARE(cli({"package", "create", "--chip", "ZKC-3001", "--hex", "DIR/prog.hex", "--out", "DIR/good"}).exit_code,
                 0);
        write_test_file(path(QStringLiteral("cut.varnel")), file_bytes(path(QStringLiteral("good.varnel"))).chopped(1));
        QCOMPARE(cli({"encrypt", "--chip", "ZKC-3001", "--hex", "DIR/prog.hex", "--key", "40000", "--out",
                      "DIR/good.sdf"})
                     .exit_code,
                 0);
        write_test_file(path(QStringLiteral("cut.sdf")), file_bytes(path(QStringLiteral("good.sdf"))).chopped(1));
        {
            ProgramFiles files(QCoreApplication::applicationDirPath());
            files.user_conf().setValue(QStringLiteral("OFFLINE/flash_self"), QStringLiteral("0"));
        }

        const Run run = cli(arguments);
        QCOMPARE(run.exit_code, exit_code);
        QCOMPARE(run.errors(), 1);
        QVERIFY2(run.out.contains(QStringLiteral("error: ") + said), qPrintable(run.out));
        const Run connect = cli({"connect", "--chip", "ZKC-3001"});
        // The decryption's own handshake follows the connection; nothing after it.
        QCOMPARE(run.written.toHex(), connects ? (connect.written + QByteArray::fromHex("e0")).toHex() : QByteArray());
        for (const char *name : {"refused.varnel", "refused.sdf", "missing"})
            QVERIFY(!QFile::exists(path(QLatin1String(name))));
    }
};

OMBREL_TEST_MAIN(TestCliFiles)
#include "test_cli_files.moc"
