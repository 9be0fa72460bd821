// The rules of the two option dialogs without a window: the order of the OK checks, what
// a passing form leaves in the options, and what each chip and file source offers.
#include <QtTest>

#include "config/chip_family.h"
#include "option_setup.h"
#include "options/flash_availability.h"
#include "options/flash_form.h"
#include "options/otp_form.h"
#include "support/test_home.h"

#include <functional>
#include <map>

namespace {

// "name=value;..." into a form: flags 1/0, texts as they stand, "source" as a number.
template <typename Form>
void fill_form(Form &form, const QString &setup, const std::map<QString, bool Form::*> &flags,
               const std::map<QString, QString Form::*> &texts)
{
    // Only non-empty pairs are read, so a trailing ';' is harmless. A pair without '=' makes
    // indexOf return -1; left(-1) and mid(0) then both give the whole pair as name and value, so
    // such a pair ends in qFatal unless it happens to be a known name.
    for (const QString &pair : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        const QString name = pair.left(eq);
        // The value is everything after the first '=', so it may itself contain '='.
        const QString value = pair.mid(eq + 1);
        // The source is read as a decimal unsigned number and cast to FileSource: "source=2"
        // selects source 2. Text that does not parse gives 0.
        if (name == QLatin1String("source"))
            form.source = static_cast<FileSource>(value.toUInt());
        else if (flags.count(name))
            form.*flags.at(name) = value == QLatin1String("1");
        else if (texts.count(name))
            form.*texts.at(name) = value;
        else
            qFatal("unknown form field %s", qPrintable(pair));
    }
}

// A form that passes every check, as a dialog opened fresh for a local file shows it.
FlashForm flash_form(const QString &setup)
{
    // These defaults make the form pass every check, so each test row breaks only the fields it
    // names. Any message that comes back is then caused by that row's setup.
    FlashForm f;
    f.burn = f.verify = true;
    f.temp_address = QStringLiteral("0000");
    f.burn_count = QStringLiteral("1");
    f.user_bytes = QStringLiteral("ff");
    // Index 1 selects a custom length of one entry. The "custom data of no bytes" rows lower it to
    // 0 to reach the length message.
    f.custom_length_index = 1;
    f.custom_address = QStringLiteral("00000100");
    // Eight hex digits fit a plain 32-bit word, so the words pass under every family and length
    // index.
    for (QString &word : f.words)
        word = QStringLiteral("ffffffff");
    f.step = QStringLiteral("00000000");
    static const std::map<QString, bool FlashForm::*> flags = {
        {"temp_calibration", &FlashForm::temp_calibration}, {"user_data_burn", &FlashForm::user_data_burn},
        {"protect", &FlashForm::protect},                   {"custom_data", &FlashForm::custom_data},
        {"custom_data_area", &FlashForm::custom_data_area}, {"voice", &FlashForm::voice},
        {"voice_burn", &FlashForm::voice_burn},             {"burn_limit", &FlashForm::burn_limit},
    };
    static const std::map<QString, QString FlashForm::*> texts = {
        {"temp_address", &FlashForm::temp_address},     {"user_data_file", &FlashForm::user_data_file},
        {"user_bytes", &FlashForm::user_bytes},         {"key", &FlashForm::key},
        {"custom_address", &FlashForm::custom_address}, {"step", &FlashForm::step},
        {"password", &FlashForm::password},             {"voice_file", &FlashForm::voice_file},
        {"burn_count", &FlashForm::burn_count},
    };
    // Pairs this loop does not consume are collected here for fill_form. Each one is re-terminated
    // with ';' so that fill_form's split finds it again.
    QString rest;
    for (const QString &pair : setup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // section(0, 0) is the text before the first '='. section(1) keeps everything after it,
        // including any further '='.
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (name == QLatin1String("chip_encrypt_mode"))
            f.chip_encrypt_mode = value.toInt();
        else if (name == QLatin1String("custom_length_index"))
            f.custom_length_index = value.toInt();
        else if (name.startsWith(QLatin1String("word")))
            f.words[static_cast<std::size_t>(name.mid(4).toInt() - 1)] = value;
        else
            rest += pair + QLatin1Char(';');
    }
    // Anything fill_form does not recognise aborts the test, so a misspelt field in a row cannot
    // pass silently.
    fill_form(f, rest, flags, texts);
    return f;
}

OtpForm otp_form(const QString &setup)
{
    // Only burn and verify are preset. Every text starts empty, so a row that switches a check on
    // must also supply the field that check reads.
    OtpForm f;
    f.burn = f.verify = true;
    static const std::map<QString, bool OtpForm::*> flags = {
        {"temp_calibration", &OtpForm::temp_calibration}, {"fre_calibration", &OtpForm::fre_calibration},
        {"burn_limit", &OtpForm::burn_limit},             {"custom_temp", &OtpForm::custom_temp},
        {"custom_data", &OtpForm::custom_data},           {"band_gap", &OtpForm::band_gap},
        {"step", &OtpForm::step},
    };
    static const std::map<QString, QString OtpForm::*> texts = {
        {"temp_address", &OtpForm::temp_address},         {"fre_address", &OtpForm::fre_address},
        {"burn_count", &OtpForm::burn_count},             {"custom_temp_value", &OtpForm::custom_temp_value},
        {"custom_address", &OtpForm::custom_address},     {"band_gap_address", &OtpForm::band_gap_address},
        {"key", &OtpForm::key},
    };
    fill_form(f, setup, flags, texts);
    return f;
}

// The switches of the options that are on, in a fixed order.
QString switched_on(const FlashOptions &o)
{
    // user_data appears only when both erase and burn of user data are on. This lets
    // fit_flash_options be seen clearing either one.
    const std::pair<const char *, bool> flags[] = {
        {"blank_check", o.blank_check},         {"lower_rank", o.lower_rank},
        {"encrypt_burn", o.encrypt_burn},       {"chip_encrypt", o.chip_encrypt},
        {"temp_calibration", o.temp_calibration}, {"erase_error", o.erase_error},
        {"user_data", o.user_data_erase && o.user_data_burn}, {"data_area", o.custom_data_area},
        {"protect", o.protect},                 {"voice", o.voice},
        {"burn_limit", o.burn_limit},
    };
    QStringList on;
    for (const auto &flag : flags)
        if (flag.second)
            on << QLatin1String(flag.first);
    // The erase mode is always appended last, so the string is never empty. For example, family 8
    // gives "blank_check,chip_encrypt,temp_calibration,erase 0".
    on << QStringLiteral("erase %1").arg(o.erase_mode);
    return on.join(QLatin1Char(','));
}

} // namespace

// In QtTest, each *_data slot fills a table, and the slot of the same name without the suffix runs
// once per row of that table.
class TestOptionForms : public QObject {
    Q_OBJECT
private slots:
    void flash_check_order_data();
    void flash_check_order();
    void flash_form_values();
    void flash_fit_data();
    void flash_fit();
    void flash_restart_for_another_chip_data();
    void flash_restart_for_another_chip();
    void word_fields_follow_the_entry_data();
    void word_fields_follow_the_entry();
    void flash_sources_data();
    void flash_sources();
    void otp_check_order_data();
    void otp_check_order();
    void otp_opening_data();
    void otp_opening();
    void otp_custom_temperature_data();
    void otp_custom_temperature();
};

void TestOptionForms::flash_check_order_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("key");
    // Each row breaks two fields: the one checked first names the message.
    const char *const no_user_file = "user_data_burn=1;";
    const char *const bad_user_bytes = "protect=1;user_bytes=123456;";
    const char *const bad_key = "source=2;key=9999;";
    const char *const bad_custom = "custom_data=1;custom_address=zz;";
    const char *const bad_password = "chip_encrypt_mode=1;password=1234567;";
    const char *const no_voice = "voice=1;voice_burn=1;";
    const char *const bad_count = "burn_limit=1;burn_count=12a;";
    // Rows built through this lambda all use family 9. The last two rows call newRow directly so
    // they can use other families.
    auto row = [](const char *tag, const QString &setup, const char *key) {
        QTest::newRow(tag) << 9 << setup << QString::fromLatin1(key);
    };
    row("temperature first", QStringLiteral("temp_calibration=1;temp_address=3;") + no_user_file,
        "offline_dialog_otp/temp");
    row("user-data file before user bytes", QString::fromLatin1(no_user_file) + bad_user_bytes,
        "offline_dialog_otp/user_data_area");
    row("user bytes before key", QString::fromLatin1(bad_user_bytes) + bad_key, "MESSAGEBOX/user_byte_error");
    row("key before custom data", QString::fromLatin1(bad_key) + bad_custom, "offline_dialog_otp/hex");
    row("custom data before password", QString::fromLatin1(bad_custom) + bad_password,
        "MESSAGEBOX/custom_start_address");
    row("password before voice file", QString::fromLatin1(bad_password) + no_voice, "MESSAGEBOX/input_8_pw");
    row("voice file before burn count", QString::fromLatin1(no_voice) + bad_count, "MESSAGEBOX/input_bin");
    row("burn count last", QString::fromLatin1(bad_count), "offline_dialog_otp/burn_count");
    // 123456 is well-formed digits but too large. The count check therefore rejects it on size,
    // not on syntax.
    row("burn count the record cannot hold", "burn_limit=1;burn_count=123456", "offline_dialog_otp/burn_count");
    // Length index 0 means no custom bytes. This is refused when custom data is on.
    row("custom data of no bytes", "custom_data=1;custom_length_index=0", "MESSAGEBOX/custom_length");
    // The length is checked before the start address, so the bad address "zz" is never reported
    // here.
    row("no bytes before the start address", "custom_data=1;custom_length_index=0;custom_address=zz",
        "MESSAGEBOX/custom_length");
    // An empty expected key means check_flash_form returned a null pointer. QString::fromLatin1
    // turns that into an empty string, which compares equal to "".
    row("passing form", QString(), "");
    // A bad key is ignored unless the source is 2 (encrypting), as in bad_key.
    row("key only while encrypting", "key=9999", "");
    // A chip without voice data ignores the voice switches.
    QTest::newRow("voice on a family without voice") << 5 << QString::fromLatin1(no_voice) << QString();
    // On family 8 the address 100 is refused with the data area switched on, even though the same
    // address passes on family 9.
    QTest::newRow("data area of a family without one")
        << 8 << "custom_data=1;custom_data_area=1;custom_address=100" << "MESSAGEBOX/custom_start_address";
}

void TestOptionForms::flash_check_order()
{
    QFETCH(int, chip_type);
    QFETCH(QString, setup);
    QFETCH(QString, key);
    FlashOptions o;
    // check_flash_form returns the message key of the first failing check, or null when the form
    // passes. Only a passing form writes its values into o.
    const char *failed = check_flash_form(flash_form(setup), chip_family(chip_type), o);
    QCOMPARE(QString::fromLatin1(failed), key);
}

void TestOptionForms::flash_form_values()
{
    // The six-byte entry of family 6 keeps its high half in the channel's next word; words
    // outside the chosen rows are neither checked nor taken.
    FlashOptions o;
    // Words 2 and 3 are preset, so the test can tell which words the check overwrites and which it
    // leaves alone.
    o.words[1] = 0x11111111;
    o.words[2] = 0x22222222;
    // word1 is twelve hex digits. Family 6 splits it into a low word 0x56789ABC and a high half
    // 0x1234 in the next word. word9 is taken as 1. word3's unreadable text is neither rejected
    // nor stored, so words[2] keeps 0x22222222.
    FlashForm form = flash_form(QStringLiteral("custom_data=1;custom_data_area=1;custom_address=8400;"
                                               "word1=123456789abc;word9=1;word3=not hex;step=10"));
    QVERIFY(!check_flash_form(form, chip_family(6), o));
    QCOMPARE(o.words[0], 0x56789ABCu);
    QCOMPARE(o.words[1], 0x1234u);
    QCOMPARE(o.words[2], 0x22222222u);
    QCOMPARE(o.words[8], 1u);
    // The step is read as hex: "10" becomes 0x10.
    QCOMPARE(o.step, 0x10u);
    QVERIFY(o.custom_data_area);

    // Elsewhere the first row holds plain 32-bit words: twelve digits are too many.
    FlashOptions p;
    // Family 5 refuses the address 8400 before it looks at the words, so the start-address message
    // comes first.
    QCOMPARE(QString::fromLatin1(check_flash_form(form, chip_family(5), p)),
             QStringLiteral("MESSAGEBOX/custom_start_address"));
    // With an address that family 5 accepts, the twelve-digit word1 is what fails.
    form.custom_address = QStringLiteral("1000");
    QCOMPARE(QString::fromLatin1(check_flash_form(form, chip_family(5), p)), QStringLiteral("MESSAGEBOX/custom_data"));

    // The voice length is taken only where voice data exists; the levels only with protection.
    form = flash_form(QStringLiteral("voice=1;voice_burn=1;voice_file=v.bin;protect=1;user_bytes=1a5"));
    // voice_length and read_level are not text fields of the setup string, so they are set
    // directly.
    form.voice_length = 300;
    form.read_level = 2;
    FlashOptions v;
    QVERIFY(!check_flash_form(form, chip_family(9), v));
    QCOMPARE(v.voice_length, 300u);
    QCOMPARE(v.user_bytes, 0x1A5u);
    QCOMPARE(v.read_level, 2);
    FlashOptions w;
    // Family 7 passes the same form but stores a voice length of 0.
    QVERIFY(!check_flash_form(form, chip_family(7), w));
    QCOMPARE(w.voice_length, 0u);
}

void TestOptionForms::flash_fit_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("on");
    // Every row turns on everything first, so the expected list is exactly what the family, model
    // and source allow to remain.
    QTest::newRow("family 3 hides user data, data area, protection")
        << 3 << "ZKB-2002" << 0 << "encrypt_burn,temp_calibration,erase 2";
    QTest::newRow("family 8 full erase only") << 8 << "ZKE-5001" << 0 << "blank_check,chip_encrypt,temp_calibration,erase 0";
    // Source 1 (web file) keeps encrypted burn. burn_limit also stays on, and flash_sources shows
    // that source 1 forces it.
    QTest::newRow("family 9 web file keeps encrypted burn")
        << 9 << "ZKD-4004" << 1 << "blank_check,lower_rank,encrypt_burn,user_data,data_area,protect,voice,burn_limit,erase 2";
    // A custom erase the chip does not offer falls back to no erase, never to a full erase.
    QTest::newRow("ZKA-1002B decrypted file")
        << 2 << "ZKA-1002B" << 3 << "blank_check,lower_rank,temp_calibration,user_data,data_area,protect,burn_limit,erase 1";
    // Source 0xFF is the already-sent source. ZKA-1002 drops temperature calibration, which
    // ZKA-1002B keeps in the row above.
    QTest::newRow("ZKA-1002 without temperature calibration")
        << 2 << "ZKA-1002" << 0xFF << "blank_check,lower_rank,user_data,data_area,protect,erase 1";
}

void TestOptionForms::flash_fit()
{
    QFETCH(int, chip_type);
    QFETCH(QString, model);
    QFETCH(int, source);
    QFETCH(QString, on);
    // Everything on, as a dialog used for another chip may have left it.
    FlashOptions o;
    // erase_mode=2 requests the custom erase. The sram, bor, debug_port, hardware_reset and
    // encryption-mode values are all non-zero, so clearing them is visible.
    apply_flash_setup(o, QStringLiteral("erase_mode=2;blank_check=1;lower_rank=1;encrypt_burn=1;chip_encrypt=1;"
                                        "temp_calibration=1;temp_address=0x100;erase_error=1;user_data_erase=1;"
                                        "user_data_burn=1;protect=1;voice=1;burn_limit=1;sram=3;bor=2;"
                                        "debug_port=2;hardware_reset=2;chip_encrypt_mode=3"));
    // custom_data_area is set outside the setup string.
    o.custom_data_area = true;
    const FileSource from = static_cast<FileSource>(source);
    // What is available depends on the family (with its model) and on the source.
    // fit_flash_options clears whatever that availability does not offer.
    fit_flash_options(o, flash_availability(chip_family(chip_type, model), from), from);
    QCOMPARE(switched_on(o), on);
    // All five settings start non-zero and must end with a sum of 0 on every row.
    QCOMPARE(o.sram + o.bor + o.debug_port + o.hardware_reset + o.chip_encrypt_mode, 0);
    // The temperature address survives only together with temperature calibration. Otherwise it
    // returns to 0.
    QCOMPARE(o.temp_address, o.temp_calibration ? 0x100u : 0u);
}

void TestOptionForms::flash_restart_for_another_chip_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after"); // erase mode, write level, write mask, temperature address
    // This is a custom erase with Nvr and flash sectors chosen and level-2 write protection, as
    // another chip may have left it.
    const QString protected_custom = QStringLiteral("erase_mode=2;nvr_word=0x1c;flash_sector=5;nvr_count=3;"
                                                    "flash_count=1;flash_erase_all=1;write_level=2;"
                                                    "write_mask=0x3ffffff0;temp_address=0x3fc");
    // Custom erase falls back to no erase (1) and the write level drops to 0. The mask and
    // temperature address come from the new family: here 0xffff0000 and 0x801df00.
    QTest::newRow("custom erase of family 4, opened for family 2")
        << 2 << "ZKA-1002" << protected_custom << "1,0,ffff0000,801df00";
    QTest::newRow("custom erase of family 2, opened for family 6") << 6 << "ZKD-4001" << protected_custom
                                                                   << "1,0,ff,8400";
    QTest::newRow("family 10 takes its level-0 mask") << 10 << "ZKD-4005" << protected_custom << "1,0,f,0";
    QTest::newRow("family without a level-0 mask protects nothing")
        << 8 << "ZKE-5001" << protected_custom << "1,0,ffffffff,0";
    // The full erase stays 0, but the mask still becomes the family's 0xff even though the setup
    // cleared it.
    QTest::newRow("full erase stays") << 5 << "ZKC-3001" << "erase_mode=0;write_level=1;write_mask=0" << "0,0,ff,0";
    QTest::newRow("no erase stays") << 7 << "ZKD-4003" << "erase_mode=1" << "1,0,ffffffff,0";
}

void TestOptionForms::flash_restart_for_another_chip()
{
    QFETCH(int, chip_type);
    QFETCH(QString, model);
    QFETCH(QString, before);
    QFETCH(QString, after);
    FlashOptions o;
    apply_flash_setup(o, before);
    const ChipFamily family = chip_family(chip_type, model);
    // The third argument is the family's default temperature address, or 0 when the family has
    // none.
    restart_for_chip(o, family, family.temp_address_default.value_or(0));
    // Hex is printed without padding, so a 0 address shows as "0" and 0xffffffff as "ffffffff".
    QCOMPARE(QStringLiteral("%1,%2,%3,%4")
                 .arg(o.erase_mode)
                 .arg(o.write_level)
                 .arg(o.write_mask, 0, 16)
                 .arg(o.temp_address, 0, 16),
             after);
    // The sectors belonged to the other chip.
    QCOMPARE(int(o.nvr_word), 0);
    // flash_sector=5 had set a bit in the bitmap. All 16 bytes must be zero afterwards.
    QCOMPARE(o.flash_bitmap, (std::array<unsigned char, 16>{}));
    QCOMPARE(o.nvr_count + o.flash_count, 0);
    QVERIFY(!o.flash_erase_all);
}

void TestOptionForms::word_fields_follow_the_entry_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // from and to are custom length indexes. On families 6 and 7, index 1 shows word 1 together
    // with the next word as one twelve-digit entry.
    QTest::addColumn<QString>("typed");   // word1=...;word2=... in the format of from
    QTest::addColumn<QString>("shown");   // words 1, 2 and 9 as shown in the format of to
    // Family 6 index 1 text "123456789abc" becomes words 0x56789ABC and 0x1234. Index 2 shows each
    // as eight digits, with untouched word 9 as ffffffff.
    QTest::newRow("six-byte entry to words") << 6 << 1 << 2 << "word1=123456789abc" << "56789abc,00001234,ffffffff";
    // Family 7 words 0x56789abc and 0x00001234 join into the entry "123456789abc". Word 9 (1) and
    // word 10 (0xffffffff) become "ffff00000001", so the high word is cut to its low 16 bits.
    QTest::newRow("words to six-byte entry") << 7 << 3 << 1 << "word1=56789abc;word2=00001234;word9=1"
                                             << "123456789abc,00001234,ffff00000001";
    // Typed as plain words, word2 0xabcd1234 shows only 1234 in the entry. The same word still
    // shows in full as out[1].
    QTest::newRow("high half above 16 bits is cut to the entry") << 6 << 2 << 1 << "word1=1;word2=abcd1234"
                                                                 << "123400000001,abcd1234,ffffffffffff";
    // Text that does not parse leaves the filled word, 0xffffffff, unchanged.
    QTest::newRow("untyped text keeps the word") << 6 << 1 << 2 << "word1=xyz" << "ffffffff,ffffffff,ffffffff";
    // Family 5 has no six-byte entry, so indexes 1 and 2 both show eight-digit words.
    QTest::newRow("family without the entry") << 5 << 1 << 2 << "word1=1" << "00000001,ffffffff,ffffffff";
}

void TestOptionForms::word_fields_follow_the_entry()
{
    QFETCH(int, chip_type);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    const ChipFamily family = chip_family(chip_type);
    // Words start from FlashOptions::filled_words. The expectations show untouched words as
    // ffffffff.
    std::array<std::uint32_t, CUSTOM_WORDS> words = FlashOptions::filled_words();
    std::array<QString, CUSTOM_WORDS> texts = custom_word_texts(family, from, words);
    // Each typed "wordN=text" replaces entry N-1 of the texts shown in the from-format.
    for (const QString &pair : typed.split(QLatin1Char(';')))
        texts[static_cast<std::size_t>(pair.section(QLatin1Char('='), 0, 0).mid(4).toInt() - 1)] =
            pair.section(QLatin1Char('='), 1);
    // The texts are read back under the from-format. Unreadable text leaves the word as it was.
    read_custom_word_texts(family, from, texts, words);
    const std::array<QString, CUSTOM_WORDS> out = custom_word_texts(family, to, words);
    QCOMPARE(QStringList({out[0], out[1], out[8]}).join(QLatin1Char(',')), shown);
    // What is shown passes the OK check of the new format.
    FlashForm form = flash_form(QStringLiteral("custom_data=1"));
    form.custom_length_index = to;
    form.words = out;
    form.custom_address = QStringLiteral("100");
    FlashOptions o;
    QVERIFY(!check_flash_form(form, family, o));
}

void TestOptionForms::flash_sources_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("key");
    QTest::addColumn<bool>("limit_forced");
    QTest::newRow("local file") << 0 << false << false;
    QTest::newRow("web file") << 1 << false << true;
    QTest::newRow("encrypting") << 2 << true << false;
    QTest::newRow("decrypted") << 3 << false << true;
    QTest::newRow("already sent") << 0xFF << false << false;
    // Source 7 has no name. It offers neither a key nor a forced limit.
    QTest::newRow("unnamed source") << 7 << false << false;
}

void TestOptionForms::flash_sources()
{
    QFETCH(int, source);
    QFETCH(bool, key);
    QFETCH(bool, limit_forced);
    // Family 5 is used throughout. Only the source changes from row to row.
    const FlashAvailability a = flash_availability(chip_family(5), static_cast<FileSource>(source));
    QCOMPARE(a.key, key);
    QCOMPARE(a.burn_limit_forced, limit_forced);
    // The OTP dialog forces the limit for a decrypted file only.
    const OtpAvailability otp = otp_availability(static_cast<FileSource>(source));
    QCOMPARE(otp.key, key);
    // Unlike the flash dialog, the OTP dialog does not force the limit for a web file (1).
    QCOMPARE(otp.burn_limit_forced, source == 3);
}

void TestOptionForms::otp_check_order_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("key");
    // "3g16" contains a non-hex digit. The empty addresses below are refused as well.
    const QString bad_temp = QStringLiteral("temp_calibration=1;temp_address=3g16;");
    const QString bad_fre = QStringLiteral("fre_calibration=1;fre_address=;");
    const QString bad_count = QStringLiteral("burn_limit=1;burn_count=x;");
    const QString bad_custom_temp = QStringLiteral("custom_temp=1;custom_temp_value=2x;");
    const QString bad_custom = QStringLiteral("custom_data=1;custom_address=zz;");
    const QString bad_band_gap = QStringLiteral("band_gap=1;band_gap_address=;");
    const QString bad_key = QStringLiteral("source=2;key=65536;");
    QTest::newRow("temperature first") << bad_temp + bad_fre << "offline_dialog_otp/otp_temp";
    QTest::newRow("frequency before burn count") << bad_fre + bad_count << "offline_dialog_otp/fre";
    // The temperature address "20" and the frequency address "0020" are equal as numbers. The
    // clash is found before the bad burn count.
    QTest::newRow("same address before burn count")
        << "temp_calibration=1;temp_address=20;fre_calibration=1;fre_address=0020;" + bad_count
        << "offline_dialog_otp/fre_tem";
    QTest::newRow("burn count before custom temperature") << bad_count + bad_custom_temp << "offline_dialog_otp/burn_count";
    // 65536 is the first value beyond 16 bits.
    QTest::newRow("burn count the record cannot hold") << "burn_limit=1;burn_count=65536" << "offline_dialog_otp/burn_count";
    QTest::newRow("custom temperature before custom data") << bad_custom_temp + bad_custom
                                                           << "offline_dialog_otp/custom_temp";
    QTest::newRow("custom data before band gap") << bad_custom + bad_band_gap << "offline_dialog_otp/address_16";
    QTest::newRow("band gap before key") << bad_band_gap + bad_key << "offline_dialog_otp/bg_range";
    // The band-gap address is hex: 10000 is 0x10000, one past 16 bits.
    QTest::newRow("band gap beyond 16 bits") << "band_gap=1;band_gap_address=10000" << "offline_dialog_otp/bg_range";
    QTest::newRow("key last") << bad_key << "offline_dialog_otp/hex";
    // The keyed layout holds 32-bit addresses; the standard one only 16 bits.
    QTest::newRow("wide custom address while encrypting") << "source=2;key=10000;custom_data=1;custom_address=10020"
                                                          << "";
    QTest::newRow("wide custom address otherwise") << "custom_data=1;custom_address=10020"
                                                   << "offline_dialog_otp/address_16";
    // In the keyed layout, a malformed address gets the plain "address" message rather than the
    // 16-bit range message.
    QTest::newRow("malformed custom address while encrypting") << "source=2;key=10000;custom_data=1;custom_address=x"
                                                               << "offline_dialog_otp/address";
}

void TestOptionForms::otp_check_order()
{
    QFETCH(QString, setup);
    QFETCH(QString, key);
    OtpOptions o;
    // A passing form makes check_otp_form return null, which compares equal to the empty key.
    QCOMPARE(QString::fromLatin1(check_otp_form(otp_form(setup), o)), key);
}

void TestOptionForms::otp_opening_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("expected"); // burn, burn_limit, accuracy index, temperature address
    // A local file resets: burn on, accuracy index 0, temperature address 0x3f16.
    QTest::newRow("local file resets") << 0 << 9 << "1,0,0,3f16";
    // Source 0xFF keeps burn off, accuracy index 6 and temperature address 0x100 from the setup.
    QTest::newRow("sent source keeps") << 0xFF << 9 << "0,0,6,100";
    // Index 6 does not fit a list of 5 accuracy items, so it falls back to 0.
    QTest::newRow("short accuracy list") << 0xFF << 5 << "0,0,0,100";
    // A decrypted file (3) keeps the other values but turns the burn limit on.
    QTest::newRow("decrypted forces the limit") << 3 << 9 << "0,1,6,100";
}

void TestOptionForms::otp_opening()
{
    QFETCH(int, source);
    QFETCH(int, items);
    QFETCH(QString, expected);
    OtpOptions o;
    apply_otp_setup(o, QStringLiteral("burn=0;accuracy_index=6;temp_address=0x100;band_gap=1;auto_burn=1;"
                                      "vpp_calibration=1"));
    // items is the number of accuracy choices the dialog offers. The accuracy index is checked
    // against it.
    start_otp_options(o, static_cast<FileSource>(source), items);
    QCOMPARE(QStringLiteral("%1,%2,%3,%4").arg(int(o.burn)).arg(int(o.burn_limit)).arg(o.accuracy_index).arg(
                 o.temp_address, 0, 16),
             expected);
    // band_gap, auto_burn and vpp_calibration are cleared for every source, including the one that
    // keeps the other values.
    QVERIFY(!o.band_gap && !o.auto_burn && !o.vpp_calibration);
}

void TestOptionForms::otp_custom_temperature_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("integer");
    QTest::addColumn<int>("hundredths");
    // Read as decimal text: truncating t * 100 in binary floating point gives 869 for 8.7,
    // so 69 hundredths instead of the 70 typed.
    QTest::newRow("8.7") << "8.7" << 8 << 70;
    // "25.05" keeps its leading zero as 5 hundredths, not 50.
    QTest::newRow("25.05") << "25.05" << 25 << 5;
    // The third decimal is cut, not rounded: 0.999 gives 99 hundredths, not 1.00.
    QTest::newRow("third decimal dropped") << "0.999" << 0 << 99;
    QTest::newRow("whole number") << "255" << 255 << 0;
}

void TestOptionForms::otp_custom_temperature()
{
    QFETCH(QString, typed);
    QFETCH(int, integer);
    QFETCH(int, hundredths);
    OtpOptions o;
    // Only custom_temp and its value are set. Every other check is off, so only the temperature
    // parse can fail.
    QVERIFY(!check_otp_form(otp_form(QStringLiteral("custom_temp=1;custom_temp_value=") + typed), o));
    QCOMPARE(o.custom_temp_integer, integer);
    QCOMPARE(o.custom_temp_hundredths, hundredths);
}

OMBREL_TEST_MAIN(TestOptionForms)
#include "test_option_forms.moc"
