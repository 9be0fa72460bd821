// Offline options from a file, for the command line: the file is read strictly, and the
// same choices give the same record bytes and the same refusals as the options dialogs.
#include <QtTest>

#include "config/chip_settings.h"
#include "config/ini_file.h"
#include "dialog_driver.h"
#include "options/chosen_options.h"
#include "options/dialog_offline_write.h"
#include "options/dialog_offline_write_otp.h"
#include "options/flash_record.h"
#include "options/record_bytes.h"
#include "options/record_options.h"
#include "options/voice_store.h"
#include "support/catalogue_chip.h"
#include "support/test_home.h"
#include "ui/prompts.h"

#include <QComboBox>

#include <vector>

namespace {

// Builds an options file in memory from one section heading and a block of key lines, read against
// the keys this chip accepts. Every caller passes text it expects to read cleanly, so any problem
// ends the whole run and prints the problems. For example, section "flash" with keys "burn=0\n"
// reads the text "[flash]\nburn=0\n".
OptionsFile file_of(const ChipSettings &chip, const QString &section, const QString &keys)
{
    OptionsFile file;
    QStringList problems;
    const QByteArray text = (QLatin1Char('[') + section + QStringLiteral("]\n") + keys).toUtf8();
    if (!read_options_text(text, option_file_keys(chip), file, problems))
        qFatal("test file refused: %s", qPrintable(problems.join(QLatin1Char('\n'))));
    return file;
}

// OTP-family chips take the [otp] section and all others take [flash], as the row "the other
// family's section" requires of the reader.
QString section_of(const ChipSettings &chip)
{
    return chip.family().otp ? QStringLiteral("otp") : QStringLiteral("flash");
}

// The record bytes the options write over a record preset with 0xAB, so that every
// write shows.
std::vector<unsigned char> encoded(const ChipSettings &chip, const ChosenOptions &chosen)
{
    std::vector<unsigned char> record(FLASH_ARRAY_SIZE, 0xAB);
    // Both the flash and the OTP half of the choice are handed over with the chip, so one helper
    // serves either family.
    encode_chip_options(record.data(), chip, chosen.flash, chosen.otp, 0);
    return record;
}

// Truncates any earlier file of the same name. A failed open or a short write ends the run, so no
// test goes on to read a partial file.
void write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

// The temporary directory lives as long as the test object, so files written into it by one test
// function stay there until the object is destroyed.
class TestOptionsFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // QtTest calls init before every test function and every data row, so each of them starts from
    // a newly allocated voice store.
    void init() { allocate_voice_store(); }

    // Each row gives the raw text, the expected problem prefixes in order, and the burn_count that
    // [flash] should hold afterwards, or an empty string when the key is never stored. Quotes and
    // the spaces around a value are removed. Keys under an unknown section are skipped without
    // further problems. A repeated key keeps its first value, so the duplicate row still holds
    // "3".
    void reading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QString>("burn_count");
        QTest::newRow("comments, blanks, CR LF and quotes")
            << QByteArray("; a comment\r\n# another\r\n\r\n[flash]\r\n burn_count = \"12\" \r\nnvr_sectors=\"2,3\"\r\n")
            << QStringList() << "12";
        QTest::newRow("unknown section: its keys are not named again")
            << QByteArray("[flsh]\nburn=1\nverify=1\n[flash]\nburn_count=3\n")
            << QStringList{"line 1: unknown section [flsh]"} << "3";
        QTest::newRow("unknown key") << QByteArray("[flash]\nburn_cont=3\n")
                                     << QStringList{"line 2: unknown key burn_cont in [flash]"} << QString();
        QTest::newRow("a key twice") << QByteArray("[flash]\nburn_count=3\n\nburn_count=4\n")
                                     << QStringList{"line 4: burn_count given twice (first on line 2)"} << "3";
        QTest::newRow("a key before any section") << QByteArray("burn=1\n[otp]\n")
                                                  << QStringList{"line 1: burn: comes before any section"} << QString();
        QTest::newRow("neither key nor section")
            << QByteArray("[flash]\nburn\n[flash\n=1\n")
            << QStringList{"line 2: not a key=value line: \"burn\"", "line 3: not a section: \"[flash\"",
                           "line 4: not a key=value line: \"=1\""}
            << QString();
    }
    void reading()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, problems);
        QFETCH(QString, burn_count);
        OptionsFile file;
        QStringList found;
        QCOMPARE(read_options_text(text, option_file_keys(catalogue_chip(QStringLiteral("ZKA-1003"))), file, found),
                 problems.isEmpty());
        // The prefix checks come before the count check, so a mismatch prints every problem that
        // was found.
        for (int i = 0; i < problems.size(); ++i)
            QVERIFY2(found.value(i).startsWith(problems[i]), qPrintable(found.join(QLatin1Char('\n'))));
        QCOMPARE(found.size(), problems.size());
        // Looking up a missing section or key gives a default value, so rows that store nothing
        // compare against an empty QString.
        QCOMPARE(file.sections.value(QStringLiteral("flash")).value(QStringLiteral("burn_count")).value, burn_count);
    }

    // The file is the 8-byte heading followed by OPTIONS_FILE_LIMIT semicolons, which puts it 8
    // bytes over the limit. All of that content is comment, so only the file's size can cause the
    // refusal.
    void oversized_file_is_not_read()
    {
        const QString path = dir.filePath(QStringLiteral("big.ini"));
        write_file(path, QByteArray("[flash]\n") + QByteArray(int(OPTIONS_FILE_LIMIT), ';'));
        OptionsFile file;
        QStringList problems;
        QVERIFY(!read_options_file(path, option_file_keys(catalogue_chip(QStringLiteral("ZKA-1003"))), file, problems));
        QVERIFY(problems.value(0).contains(QStringLiteral("larger than an options file")));
    }

    // What a file can ask that no dialog could: each is refused with its key named, and
    // an option the chip lacks may only repeat what the chip has.
    void file_only_problems_data()
    {
        // The columns are the catalogue name, the file text, whether a voice choice is passed, and
        // a fragment that the single refusal must contain, or an empty string when the options are
        // accepted.
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("voice");
        QTest::addColumn<QString>("problem");
        QTest::newRow("option the chip lacks") << "ZKA-1001" << "[flash]\nencrypt_burn=1\n" << false
                                               << "encrypt_burn: this chip does not offer it";
        QTest::newRow("lacking option left off") << "ZKE-5001" << "[flash]\nblank_check=0\n" << false << QString();
        QTest::newRow("custom erase on a chip without")
            << "ZKA-1001" << "[flash]\nerase_mode=custom\n" << false << "erase_mode: not a value of this key";
        QTest::newRow("not a flag") << "ZKA-1001" << "[flash]\nburn=yes\n" << false
                                    << "burn: not a value of this key: \"yes\"";
        QTest::newRow("sectors without custom erase") << "ZKA-1003" << "[flash]\nnvr_sectors=2\n" << false
                                                      << "belong to erase_mode=custom";
        QTest::newRow("blocks without level 2")
            << "ZKA-1002" << "[flash]\nprotect=1\nwrite_level=1\nwrite_blocks=1\n" << false
            << "write_blocks belongs to write_level=2";
        QTest::newRow("a block the chip lacks")
            << "ZKA-1003" << "[flash]\nprotect=1\nwrite_level=2\nwrite_blocks=\"3,16\"\n" << false
            << "write_blocks: \"3,16\" is not a list of blocks 0 to 15";
        QTest::newRow("the other family's section") << "ZKO-0810" << "[flash]\nburn=1\n" << false
                                                    << "[flash] does not apply to ZKO-0810, which takes [otp]";
        // The text is empty, so the refusal can come only from the voice choice that is passed
        // with it.
        QTest::newRow("voice data for a chip without") << "ZKC-3001" << "" << true << "ZKC-3001 takes no voice data";
        QTest::newRow("accuracy the list lacks") << "ZKO-1620" << "[otp]\naccuracy_percent=1.5%\n" << false
                                                 << "accuracy_percent: not a value of this key";
    }
    // The text must first read without problems, so every refusal here comes from choose_options
    // and not from the reader. refusal.key stays empty on every row, because these refusals carry
    // only their problem text and no dialog message key.
    void file_only_problems()
    {
        QFETCH(QString, chip);
        QFETCH(QString, text);
        QFETCH(bool, voice);
        QFETCH(QString, problem);
        const ChipSettings settings = catalogue_chip(chip);
        OptionsFile file;
        QStringList problems;
        QVERIFY(read_options_text(text.toUtf8(), option_file_keys(settings), file, problems));
        DialogDriver driver;
        // Names a voice file with length 4. It is passed only on rows whose voice column is true.
        ChosenVoice chosen_voice{QStringLiteral("v.bin"), 4};
        ChosenOptions chosen;
        const OptionsRefusal refusal =
            choose_options(*driver.conf(), settings, &file, voice ? &chosen_voice : nullptr, chosen);
        QVERIFY(refusal.key.isEmpty());
        if (problem.isEmpty()) {
            QCOMPARE(refusal.problems, QStringList());
            return;
        }
        // Exactly one problem is expected. It is matched as a substring, so the key name and the
        // reason are checked without fixing the whole wording.
        QCOMPARE(refusal.problems.size(), 1);
        QVERIFY2(refusal.problems[0].contains(problem), qPrintable(refusal.problems[0]));
    }

    // The file options prints is read back without a problem and gives the options the
    // dialog opens with, remembered settings included, for every chip of the catalogue.
    void starting_point_reads_back()
    {
        DialogDriver driver;
        // The remembered settings stored in the driver's configuration must reach both the printed
        // text and the options chosen without a file.
        driver.conf()->setValue(QStringLiteral("OFFLINE/flash_custom_data3"), QStringLiteral("00c0ffee"));
        driver.conf()->setValue(QStringLiteral("OFFLINE/flash_custom_length"), 3);
        driver.conf()->setValue(QStringLiteral("OFFLINE/otp_custom_data2"), QStringLiteral("0a"));
        // For OTP chips this remembered "3E" must come out of the printed text as
        // fre_address=003e, padded to four lowercase hex digits.
        driver.conf()->setValue(QStringLiteral("OFFLINE/otp_fre_check_value"), QStringLiteral("3E"));
        // The catalogue is read from ALL_chip_msg.ini beside the test executable, and every chip
        // name it lists is checked.
        auto catalogue = open_ini(QCoreApplication::applicationDirPath() + QStringLiteral("/ALL_chip_msg.ini"));
        for (const QString &name : catalogue_chip_names(*catalogue)) {
            const ChipSettings chip = catalogue_chip(name);
            const QString text = opening_options_text(*driver.conf(), chip);
            OptionsFile file;
            QStringList problems;
            QVERIFY2(read_options_text(text.toUtf8(), option_file_keys(chip), file, problems), qPrintable(name));
            ChosenOptions from_file;
            ChosenOptions opening;
            // The same configuration is used twice: once through the printed file and once with no
            // file at all. Neither may be refused.
            QVERIFY2(!choose_options(*driver.conf(), chip, &file, nullptr, from_file).refused(), qPrintable(name));
            QVERIFY(!choose_options(*driver.conf(), chip, nullptr, nullptr, opening).refused());
            // Compares the whole FLASH_ARRAY_SIZE record, including the 0xAB bytes neither write
            // touches, and names the chip on failure.
            QVERIFY2(encoded(chip, from_file) == encoded(chip, opening), qPrintable(name));
            // Flash chips must print the remembered custom word 3 unchanged. OTP chips must print
            // the remembered frequency check value instead.
            if (!chip.family().otp)
                QVERIFY(text.contains(QStringLiteral("\nword3=00c0ffee\n")));
            else
                QVERIFY(text.contains(QStringLiteral("\nfre_address=003e\n")));
        }
    }

    // The same choices typed into the dialog and written into a file: the same record
    // bytes, add flag, user data and voice block, or the same message for the same reason.
    void same_as_the_dialog_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("setup"); // the dialog's widgets
        QTest::addColumn<QString>("sub");   // "erase:" or "protect:" and the sub-dialog's widgets
        QTest::addColumn<QString>("pick");  // the file button the operator uses: "user" or "voice"
        QTest::addColumn<QString>("keys");  // the file's keys
        QTest::addColumn<QString>("message");
        // An empty message means both ways must accept. A non-empty message is the dialog's
        // message key, which the file path must return as refusal.key for the same reason.
        const QString ok;
        QTest::newRow("defaults") << "ZKC-3001" << "" << "" << "" << "" << ok;
        // The file's custom_length repeats the combo index, so #2 here gives custom_length=2.
        // Likewise #1 in the next row gives custom_length=1 with a six-byte word9.
        QTest::newRow("checks, calibration, custom words in the data area")
            << "ZKC-3001"
            << "checkBox_check_null=1;checkBox_auto_burn=1;checkBox_burn_times=1;lineEdit_burn_times=7000;"
               "checkBox_burn_times_add=1;checkBox_temperature_calibra=1;lineEdit_temperature_calibra=1A00;"
               "checkBox_custom_data_burn_flash=1;comboBox_custom_data_burn_length_flash=#2;radioButton_user_data=1;"
               "lineEdit_custom_data_burn_address_flash=1000;lineEdit_data1_flash=11223344;lineEdit_data10_flash=a;"
               "lineEdit_step_self_add_flash=1;checkBox_erase_error=1;checkBox_burn=0"
            << "" << ""
            << "blank_check=1\nauto_burn=1\nburn_limit=1\nburn_count=7000\nburn_add=1\ntemp_calibration=1\n"
               "temp_address=1A00\ncustom_data=1\ncustom_length=2\ncustom_area=data\ncustom_address=1000\n"
               "word1=11223344\nword10=a\nstep=1\nerase_error=1\nburn=0\n"
            << ok;
        QTest::newRow("port and reset options, six-byte custom entry")
            << "ZKD-4003"
            << "comboBox_chip_jiami=#1;lineEdit_chip_jiami=89abcdef;comboBox_debug_port=#2;comboBox_SRAM=#3;"
               "comboBox_bor=#1;comboBox_hardware_reset=#2;checkBox_custom_data_burn_flash=1;"
               "comboBox_custom_data_burn_length_flash=#1;lineEdit_data9_flash=123456789abc;"
               "lineEdit_custom_data_burn_address_flash=100"
            << "" << ""
            << "chip_encrypt_mode=encrypt\nchip_password=89abcdef\ndebug_port=open\nsram=full\nbor=close\n"
               "hardware_reset=open\ncustom_data=1\ncustom_length=1\nword9=123456789abc\ncustom_address=100\n"
            << ok;
        QTest::newRow("custom erase of Nvr sectors")
            << "ZKA-1003" << "" << "erase:textEdit_nvr=2,3,(5,8)" << ""
            << "erase_mode=custom\nnvr_sectors=\"2,3,(5,8)\"\n" << ok;
        // A full-width comma and a space separate sectors as well as an ASCII comma does. The file
        // quotes the value so that it reads as a single value.
        QTest::newRow("custom erase of Flash sectors")
            << "ZKB-2002" << "" << QString::fromUtf8("erase:textEdit_flash=0，1 (3,4)") << ""
            << QString::fromUtf8("erase_mode=custom\nflash_sectors=\"0，1 (3,4)\"\n") << ok;
        // The protect sub-dialog ticks blocks 0 and 3. The test body picks index 2 of the
        // write-level combo, which the file states as write_level=2 with write_blocks "0,3".
        QTest::newRow("protected blocks") << "ZKA-1002" << "checkBox_protect_level=1;comboBox_protect_level_read=#1;"
                                                           "lineEdit_user_bytes=a5"
                                          << "protect:checkBox_0=1;checkBox_3=1" << ""
                                          << "protect=1\nread_level=1\nuser_bytes=a5\nwrite_level=2\nwrite_blocks=\"0,3\"\n"
                                          << ok;
        QTest::newRow("write level 1") << "ZKA-1003" << "checkBox_protect_level=1;comboBox_protect_level_write=#1"
                                       << "" << "" << "protect=1\nwrite_level=1\n" << ok;
        QTest::newRow("user data from a text file") << "ZKC-3001" << "checkBox_burn_files=1;checkBox_data_erase=1"
                                                    << "" << "user" << "user_data_burn=1\nuser_data_erase=1\n" << ok;
        QTest::newRow("voice data") << "ZKD-4004" << "checkBox_enable_voice_operate=1;checkBox_voice_burn=1;"
                                                     "checkBox_voice_check=1;checkBox_voice_check_null=1"
                                    << "" << "voice" << "voice_blank_check=1\n" << ok;

        QTest::newRow("temperature address not aligned")
            << "ZKD-4001" << "checkBox_temperature_calibra=1;lineEdit_temperature_calibra=3FD" << "" << ""
            << "temp_calibration=1\ntemp_address=3FD\n" << "offline_dialog_otp/temp";
        // The temperature address 3 is refused before the unreadable burn count "x" is reached, so
        // the file must report the first failing check in the same order the dialog does.
        QTest::newRow("temperature before the burn count")
            << "ZKC-3001" << "checkBox_temperature_calibra=1;lineEdit_temperature_calibra=3;checkBox_burn_times=1;"
                             "lineEdit_burn_times=x"
            << "" << "" << "temp_calibration=1\ntemp_address=3\nburn_limit=1\nburn_count=x\n"
            << "offline_dialog_otp/temp";
        QTest::newRow("password of seven characters")
            << "ZKD-4003" << "comboBox_chip_jiami=#1;lineEdit_chip_jiami=1234567" << "" << ""
            << "chip_encrypt_mode=encrypt\nchip_password=1234567\n" << "MESSAGEBOX/input_8_pw";
        QTest::newRow("custom word empty")
            << "ZKC-3001"
            << "checkBox_custom_data_burn_flash=1;comboBox_custom_data_burn_length_flash=#1;lineEdit_data1_flash="
            << "" << "" << "custom_data=1\ncustom_length=1\nword1=\n" << "MESSAGEBOX/custom_data";
        QTest::newRow("voice burn without a file")
            << "ZKD-4004" << "checkBox_enable_voice_operate=1;checkBox_voice_burn=1" << "" << ""
            << "voice=1\nvoice_burn=1\n" << "MESSAGEBOX/input_bin";
        // Custom erase of Nvr sector 1 on ZKA-1003 is refused with the dialog's custom-erase
        // message.
        QTest::newRow("Nvr sector outside the list")
            << "ZKA-1003" << "" << "erase:textEdit_nvr=1" << "" << "erase_mode=custom\nnvr_sectors=1\n"
            << "OFFLINEWRITERDIALOG/offline_custom_erase";

        // The same combo index #3 gives accuracy_percent=2.5% on this chip, but 4.5 without a
        // percent sign on ZKO-1620 in the next row. The accepted values therefore depend on the
        // chip.
        QTest::newRow("OTP, every option")
            << "ZKO-0810"
            << "checkBox_tempjiaozhun=1;lineEdit_tempjiaozhun=3fa0;checkBox_frejiaozhun=1;radioButton_yes=1;"
               "comboBox_jingdu=#3;checkBox_burn_times=1;lineEdit_burn_times=65535;checkBox_burn_times_add=1;"
               "checkBox_custom_temp_set=1;lineEdit_custom_temp=25.05;checkBox_crc_burn=1;checkBox_vppjiaozhun=1;"
               "checkBox_custom_data_burn=1;lineEdit_address_start=1f00;lineEdit_data=01,02;"
               + QString::fromUtf8("lineEdit_data2=03，04;") +
               "lineEdit_data3=05,06;lineEdit_data4=07,08;checkBox_data_self_add=1;checkBox_BG=1;lineEdit_BG=1e00;"
               "checkBox_chakong=1;checkBox_auto_burn=1;checkBox_jiamishaolu=1"
            << "" << ""
            << "temp_calibration=1\ntemp_address=3fa0\nfre_calibration=1\naccuracy=1\naccuracy_percent=2.5%\n"
               "burn_limit=1\nburn_count=65535\nburn_add=1\ncustom_temp=1\ncustom_temp_value=25.05\ncrc_burn=1\n"
               "vpp_calibration=1\ncustom_data=1\ncustom_address=1f00\nchannel1=\"01,02\"\n" +
                   QString::fromUtf8("channel2=\"03，04\"\n") +
                   "channel3=\"05,06\"\nchannel4=\"07,08\"\nstep=1\nband_gap=1\nband_gap_address=1e00\n"
                   "blank_check=1\nauto_burn=1\nencrypt_burn=1\n"
            << ok;
        QTest::newRow("OTP, the narrow accuracy list")
            << "ZKO-1620" << "checkBox_frejiaozhun=1;radioButton_yes=1;comboBox_jingdu=#3" << "" << ""
            << "fre_calibration=1\naccuracy=1\naccuracy_percent=4.5\n" << ok;
        // Channel 4 holds three bytes while the other channels hold two, and both ways refuse this
        // with custom_data_error.
        QTest::newRow("OTP channels of different lengths")
            << "ZKO-0810"
            << "checkBox_custom_data_burn=1;lineEdit_data=01,02;lineEdit_data2=01,02;lineEdit_data3=01,02;"
               "lineEdit_data4=01,02,03"
            << "" << ""
            << "custom_data=1\nchannel1=\"01,02\"\nchannel2=\"01,02\"\nchannel3=\"01,02\"\nchannel4=\"01,02,03\"\n"
            << "offline_dialog_otp/custom_data_error";
        // Temperature calibration at address 20 together with frequency calibration, with no
        // fre_address key, is refused with fre_tem.
        QTest::newRow("OTP frequency at the temperature address")
            << "ZKO-0810" << "checkBox_tempjiaozhun=1;lineEdit_tempjiaozhun=20;checkBox_frejiaozhun=1" << "" << ""
            << "temp_calibration=1\ntemp_address=20\nfre_calibration=1\n" << "offline_dialog_otp/fre_tem";
    }
    void same_as_the_dialog()
    {
        QFETCH(QString, chip);
        QFETCH(QString, setup);
        QFETCH(QString, sub);
        QFETCH(QString, pick);
        QFETCH(QString, keys);
        QFETCH(QString, message);
        const ChipSettings settings = catalogue_chip(chip);
        const QString user_path = dir.filePath(QStringLiteral("user.txt"));
        // The user data file has two 16-byte lines, at 8400 and 8410. The user_data_lines message
        // checked further down must report those 2 lines.
        write_file(user_path, "8400:000102030405060708090A0B0C0D0E0F\n8410:F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF\n");
        const QString voice_path = dir.filePath(QStringLiteral("voice.bin"));
        write_file(voice_path, QByteArray(0x3FC01, '\x5A'));

        // The dialog, on the window's buffers.
        DialogDriver driver;
        // Every buffer the dialog writes into is preset to its own byte: 0xAB, 0x11, 0x22, and
        // 0x33 for the add flag. Any byte the dialog writes or leaves alone therefore shows up in
        // the comparisons.
        std::vector<unsigned char> record(FLASH_ARRAY_SIZE, 0xAB);
        std::vector<unsigned char> user_data(USER_DATA_SIZE, 0x11);
        std::vector<unsigned char> system_data(SYSTEM_DATA_SIZE, 0x22);
        unsigned char add = 0x33;
        uint key = 0;
        std::unique_ptr<QDialog> dialog;
        // The OTP dialog is given only the record, the add flag and the key. The flash dialog also
        // gets the user and system data buffers, and of those only user data is compared later.
        if (settings.family().otp) {
            auto otp = std::make_unique<Dialog_offline_write_otp>(driver.files());
            otp->set_wide_range(settings.FreTrim);
            otp->slot_init(0, record.data(), &add, &key);
            dialog = std::move(otp);
        } else {
            auto flash = std::make_unique<Dialog_offline_write>(driver.files());
            flash->slot_init(static_cast<char>(settings.chip_type), settings.chip_name, 0, record.data(), &add,
                             user_data.data(), system_data.data(), &key);
            dialog = std::move(flash);
        }
        QVERIFY(driver.fill(dialog.get(), setup));
        if (!pick.isEmpty()) {
            // Every file request is answered with the prepared path for this row, so pressing the
            // button loads that file without a file picker.
            set_file_handler([&](const FileRequest &) { return pick == QLatin1String("user") ? user_path : voice_path; });
            DialogDriver::press(dialog.get(), pick == QLatin1String("user") ? "pushButton_burn_files"
                                                                             : "pushButton_voice_file");
        }
        if (!sub.isEmpty()) {
            // Installed before the combo is changed, so the sub-dialog that the change opens is
            // filled from the text after the colon and accepted with its OK button.
            set_dialog_handler([&](QDialog &d) {
                driver.fill(&d, sub.section(QLatin1Char(':'), 1));
                DialogDriver::press(&d, "pushButton_ok");
                return d.result();
            });
            if (sub.startsWith(QLatin1String("erase:"))) {
                auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("comboBox_erase_mode"));
                // Index 2 of the erase mode combo starts custom erase. activated is invoked by
                // hand because setCurrentIndex does not emit it, since Qt emits activated only on
                // user interaction.
                combo->setCurrentIndex(2);
                QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 2));
            } else {
                dialog->findChild<QComboBox *>(QStringLiteral("comboBox_protect_level_write"))->setCurrentIndex(2);
            }
        }
        // Pressing OK runs the dialog's checks. Any message it shows is collected in
        // driver.messages.
        DialogDriver::press(dialog.get(), "pushButton_ok");
        // The voice block is copied now, because the store is allocated again for the file path
        // just below.
        const std::vector<unsigned char> voice_block = voice_store.record_block;

        // The file, from the same opening.
        allocate_voice_store();
        ChosenVoice voice;
        if (pick == QLatin1String("voice")) {
            QCOMPARE(load_voice_file(voice_path, voice_store).problem, FileProblem::none);
            voice = ChosenVoice{voice_path, voice_store.length};
        }
        QString file_keys = keys;
        // The dialog received the user data file through its button, so the file path names the
        // same file through a key.
        if (pick == QLatin1String("user"))
            file_keys += QStringLiteral("user_data_file=") + user_path + QLatin1Char('\n');
        const OptionsFile file = file_of(settings, section_of(settings), file_keys);
        // A separate driver, so the file path starts from its own configuration and not from the
        // one the dialog just used.
        DialogDriver fresh;
        ChosenOptions chosen;
        const OptionsRefusal refusal = choose_options(*fresh.conf(), settings, &file,
                                                      pick == QLatin1String("voice") ? &voice : nullptr, chosen);
        // On every row the problem list stays empty. A refusal shows up only as refusal.key, which
        // is compared with the dialog's message key.
        QCOMPARE(refusal.problems, QStringList());
        if (!message.isEmpty()) {
            QCOMPARE(driver.messages.value(0), driver.text(message));
            QCOMPARE(refusal.key, message);
            return;
        }
        // The user-data button tells how many lines the file stored.
        if (pick == QLatin1String("user"))
            QCOMPARE(driver.messages.takeFirst(), driver.text(QStringLiteral("MESSAGEBOX/user_data_lines")).arg(2));
        QVERIFY2(driver.messages.isEmpty(), qPrintable(driver.messages.join(QLatin1Char('|'))));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(refusal.key, QString());
        const std::vector<unsigned char> from_file = encoded(settings, chosen);
        // Only the first RECORD_SIZE bytes are compared. A failure names the byte index and prints
        // both values as two hex digits.
        for (std::size_t i = 0; i < RECORD_SIZE; ++i)
            QVERIFY2(from_file[i] == record[i], qPrintable(QStringLiteral("record byte %1: file %2, dialog %3")
                                                               .arg(i)
                                                               .arg(from_file[i], 2, 16, QLatin1Char('0'))
                                                               .arg(record[i], 2, 16, QLatin1Char('0'))));
        // The add flag started at 0x33, so this passes only if the dialog stored exactly 1 when
        // burn_add is chosen.
        QCOMPARE(chosen_burn_add(settings, chosen), add == 1);
        // Only the flash dialog receives a user data buffer, so user data is compared only for
        // flash chips.
        if (!settings.family().otp)
            QVERIFY(chosen.user_data == user_data);
        if (pick == QLatin1String("voice")) {
            // Encodes the voice block from the store that the file path loaded and compares it
            // with the block the dialog left.
            encode_voice_block(voice_store.length, voice_store.file_name, voice_store.record_block.data());
            QVERIFY(voice_store.record_block == voice_block);
        }
    }
};

OMBREL_TEST_MAIN(TestOptionsFile)
#include "test_options_file.moc"
