// What an operator sees: readable selections, windows that fit a laptop screen, texts of
// the interface language (Qt's own included) and buttons whose texts are not cut.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/dialog_about.h"
#include "app/dialog_interface_description.h"
#include "app/dialog_tip.h"
#include "app/mainwindow.h"
#include "app/window_size.h"
#include "config/chip_settings.h"
#include "login/dialog_login.h"
#include "login/login_flags.h"
#include "options/dialog_offline_custom_erase.h"
#include "options/dialog_offline_write.h"
#include "options/dialog_offline_write_otp.h"
#include "options/dialog_offline_write_protect.h"
#include "options/record_bytes.h"
#include "support/test_home.h"
#include "ui/button_style.h"
#include "ui/prompts.h"
#include "ui/qt_language.h"

namespace {

// Relative luminance of a colour: each 0–255 channel is scaled to 0–1 and linearised, then
// weighted so that green counts most; white gives 1.0 and black 0.0.
double luminance(QRgb c)
{
    // Low values are linear (divided by 12.92) and higher ones follow the 2.4 power curve; e.g.
    // 128 gives s ≈ 0.502, which becomes about 0.216.
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// Ratio of the lighter luminance to the darker, each plus 0.05, so the order of a and b does not
// matter; it runs from 1 for equal colours to 21 for black on white (1.05 / 0.05). The checks
// below require at least 4.5.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast between the background of an entry (its most frequent colour) and its text
// (the pixel that stands out most from that background).
double entry_contrast(const QImage &image, const QRect &entry)
{
    // Counts each pixel colour inside the entry; alpha is forced to opaque, so colours that differ
    // only in alpha count as one.
    QHash<QRgb, int> counts;
    // Clipping to the image keeps pixel() in bounds when the entry's geometry reaches past the
    // grabbed picture; an entry wholly outside leaves counts empty.
    const QRect area = entry.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    // The most frequent colour is taken as the background; on a tie the first one met in the
    // hash's order wins.
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    // Starting at 1.0, the lowest possible ratio, makes an empty or single-coloured entry report
    // 1.0, which fails every 4.5 check.
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(background, it.key()));
    return best;
}

// Renders the widget and converts it to 32-bit RGB, so that pixel() values compare directly.
QImage picture_of(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Every dialog of the program as it opens, in the files' current language.
struct Opened {
    // The dialog that open_window built; it stays null when the name matched none of the branches.
    std::unique_ptr<QWidget> window;
    // Zeroed buffers of the sizes the flash dialog works with, handed to slot_init as raw
    // pointers; the OTP dialog gets record as well.
    std::vector<unsigned char> record = std::vector<unsigned char>(FLASH_ARRAY_SIZE, 0);
    std::vector<unsigned char> user_data = std::vector<unsigned char>(USER_DATA_SIZE, 0);
    std::vector<unsigned char> system_data = std::vector<unsigned char>(SYSTEM_DATA_SIZE, 0);
    // Out-parameters whose addresses the flash and OTP dialogs receive in slot_init.
    unsigned char add = 0;
    uint key = 0;
};

// Builds the dialog named by which and runs its initialisation before it is shown; chip_type is
// used only for flash, custom erase and write protect. An unknown name returns an Opened without a
// window.
std::unique_ptr<Opened> open_window(ProgramFiles &files, const QString &which, int chip_type)
{
    auto o = std::make_unique<Opened>();
    if (which == QLatin1String("flash")) {
        auto d = std::make_unique<Dialog_offline_write>(files);
        d->slot_init(static_cast<char>(chip_type), QString(), 0, o->record.data(), &o->add, o->user_data.data(),
                     o->system_data.data(), &o->key);
        o->window = std::move(d);
    } else if (which == QLatin1String("otp")) {
        auto d = std::make_unique<Dialog_offline_write_otp>(files);
        // The OTP dialog always gets type 2 here, whatever chip_type holds (its data rows pass 1).
        d->slot_init(2, o->record.data(), &o->add, &o->key);
        o->window = std::move(d);
    } else if (which == QLatin1String("custom erase")) {
        auto d = std::make_unique<Dialog_offline_custom_erase>(files);
        d->slot_init(static_cast<char>(chip_type));
        o->window = std::move(d);
    } else if (which == QLatin1String("write protect")) {
        auto d = std::make_unique<Dialog_offline_write_protect>(files);
        // The chip family derived from chip_type is set before slot_init runs.
        d->set_chip(chip_family(chip_type));
        d->slot_init();
        o->window = std::move(d);
    } else if (which == QLatin1String("about")) {
        auto d = std::make_unique<Dialog_about>(files);
        d->init();
        o->window = std::move(d);
    } else if (which == QLatin1String("login")) {
        o->window = std::make_unique<Dialog_login>(files);
    } else if (which == QLatin1String("interface")) {
        o->window = std::make_unique<Dialog_interface_description>();
    }
    return o;
}

// The visible texts of a window: titles, labels, buttons, combo items.
QStringList visible_texts(QWidget *window)
{
    // The title comes first; children hidden relative to the window are skipped, but every combo
    // item counts whether or not it is shown, and line edits add nothing.
    QStringList texts{window->windowTitle()};
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        else if (auto *box = qobject_cast<QGroupBox *>(w))
            texts << box->title();
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
    }
    return texts;
}

} // namespace

class TestWindowLook : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test: resets the login flags and deletes the per-user directory, so state
    // saved by one test does not reach the next.
    void init()
    {
        login_flags = LoginFlags{};
        QDir(per_user_dir()).removeRecursively();
    }
    // Runs after each test and clears any dialog handler a test installed, such as the one in
    // about_box_shows_the_whole_banner.
    void cleanup() { set_dialog_handler({}); }

    // Each check highlights an entry, grabs the widget and requires a contrast of at least 4.5
    // between the entry's text and its background: the File entry in the menu bar, the first entry
    // of three menus, the third chip in the combo list, and the first enabled entry of a line
    // edit's standard context menu.
    void selected_entries_are_readable()
    {
        MainWindow w;
        emit w.signal_init();
        // The menus are disabled until the worker has handled what the login started.
        while (w.requests_pending() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        w.show();
        auto *file_menu = w.findChild<QMenu *>("menu_file");
        QMenuBar *bar = w.menuBar();
        // Making the File menu the bar's active action paints its highlight before the grab.
        bar->setActiveAction(file_menu->menuAction());
        QVERIFY(entry_contrast(picture_of(bar), bar->actionGeometry(file_menu->menuAction())) >= 4.5);

        for (const char *name : {"menu_file", "menu_set", "menu_H"}) {
            auto *menu = w.findChild<QMenu *>(name);
            // The menu is popped up so that it lays out and paints its entries, and it is hidden
            // again before the check so that a failure does not leave it open.
            menu->popup(w.mapToGlobal(QPoint(20, 20)));
            QAction *entry = menu->actions().first();
            menu->setActiveAction(entry);
            const double ratio = entry_contrast(picture_of(menu), menu->actionGeometry(entry));
            menu->hide();
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(name).arg(ratio)));
        }

        auto *chips = w.findChild<QComboBox *>("comboBox_chip");
        chips->showPopup();
        QAbstractItemView *list = chips->view();
        // Row 2 is made current, so its highlight is what gets measured.
        const QModelIndex current = list->model()->index(2, 0);
        list->setCurrentIndex(current);
        const double ratio = entry_contrast(picture_of(list->viewport()), list->visualRect(current));
        chips->hidePopup();
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));

        // The context menu of the login's fields.
        Dialog_login login(w.files());
        login.show();
        // The line edit creates the standard context menu, and the unique_ptr owns and deletes it.
        std::unique_ptr<QMenu> context(login.findChild<QLineEdit *>("lineEdit_user")->createStandardContextMenu());
        context->popup(QPoint(10, 10));
        QAction *first = context->actions().first();
        // Separators and disabled entries are skipped; if none qualifies, the first action is
        // used.
        for (QAction *a : context->actions())
            if (a->isEnabled() && !a->isSeparator()) {
                first = a;
                break;
            }
        context->setActiveAction(first);
        QVERIFY(entry_contrast(picture_of(context.get()), context->actionGeometry(first)) >= 4.5);
    }

    // The first two rows are 45 % of each available dimension (1920 × 0.45 = 864, 1040 × 0.45 =
    // 468; 1600 × 0.45 = 720, 1000 × 0.45 = 450). In the laptop row 1366 × 0.45 = 614.7 rounds to
    // 615, while 728 × 0.45 ≈ 328 falls below the minimum height, so 420 is used. In the last row
    // 1001 × 0.45 = 450.45 rounds to 450.
    void window_size_follows_the_screen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("size");
        QTest::newRow("desktop") << QRect(0, 0, 1920, 1040) << QSize(640, 420) << QSize(864, 468);
        QTest::newRow("1600x1000") << QRect(0, 0, 1600, 1000) << QSize(640, 420) << QSize(720, 450);
        // 45 % of the height would cut the operating column: the form's minimum wins.
        QTest::newRow("laptop") << QRect(0, 0, 1366, 728) << QSize(600, 420) << QSize(615, 420);
        QTest::newRow("odd pixels round") << QRect(0, 0, 1001, 1001) << QSize(100, 100) << QSize(450, 450);
    }
    void window_size_follows_the_screen()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, minimum);
        QFETCH(QSize, size);
        QCOMPARE(initial_window_size(available, minimum), size);
    }

    // The main window must open at the size the same rule gives for the primary screen's available
    // area and the window's own minimum size hint.
    void main_window_opens_at_the_rule_size()
    {
        MainWindow w;
        QCOMPARE(w.size(), initial_window_size(QGuiApplication::primaryScreen()->availableGeometry(),
                                               w.minimumSizeHint()));
    }

    // Each language is laid out at its own minimum size, and every pushButton_ widget must be as
    // wide as its text plus the 16 pixels of its corners; the two minimum widths must then be
    // equal.
    void operating_buttons_fit_both_languages()
    {
        MainWindow w;
        emit w.signal_init();
        w.show();
        QSize minimum[2];
        // Chinese comes first, then English; the bool indexes minimum, with 0 for Chinese and 1
        // for English.
        for (bool english : {false, true}) {
            w.findChild<QAction *>(english ? "action_english" : "action_chinese")->trigger();
            minimum[english] = w.minimumSizeHint();
            w.resize(minimum[english]);
            // Lets the layout apply the resize before the button widths are read.
            QCoreApplication::processEvents();
            for (QPushButton *button : w.findChildren<QPushButton *>(QRegularExpression("^pushButton_"))) {
                // The rounded corners take 8 pixels on each side.
                const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 16;
                QVERIFY2(button->width() >= needed,
                         qPrintable(QStringLiteral("%1 in %2: %3 < %4")
                                        .arg(button->objectName(), english ? "English" : "Chinese")
                                        .arg(button->width())
                                        .arg(needed)));
            }
        }
        // One minimum for both: switching the language does not move the layout.
        QCOMPARE(minimum[0].width(), minimum[1].width());
    }

    // push_button_style must be set on exactly these eight buttons and on no other widget; the
    // names are sorted so that the order from findChildren does not matter.
    void push_button_style_is_the_operating_buttons_own()
    {
        MainWindow w;
        QStringList styled;
        for (QWidget *widget : w.findChildren<QWidget *>())
            if (widget->styleSheet() == QLatin1String(push_button_style))
                styled << widget->objectName();
        styled.sort();
        QCOMPARE(styled, QStringList({"pushButton_about", "pushButton_clear", "pushButton_download_to_burner",
                                      "pushButton_exit", "pushButton_key", "pushButton_verify_burner",
                                      "pushButton_view_buffer", "pushButton_view_custom_data"}));
    }

    // The handler receives the about dialog, shows it to get a layout, and records the banner
    // pixmap's width, the logo label's geometry, the dialog's size when it is fixed, and its
    // title; then it returns Accepted.
    void about_box_shows_the_whole_banner()
    {
        MainWindow w;
        int banner = 0;
        QRect logo;
        QSize fixed;
        QString title;
        set_dialog_handler([&](QDialog &dialog) {
            dialog.show();
            auto *label = dialog.findChild<QLabel *>("label_logo");
            banner = label->pixmap(Qt::ReturnByValue).width();
            logo = label->geometry();
            // fixed holds the size only when minimum equals maximum; otherwise it stays an invalid
            // QSize of width -1, and the right-edge check below fails.
            fixed = dialog.minimumSize() == dialog.maximumSize() ? dialog.size() : QSize();
            title = dialog.windowTitle();
            return int(QDialog::Accepted);
        });
        w.findChild<QPushButton *>("pushButton_about")->click();
        // banner > 0 also shows that the handler ran and that the label held a pixmap.
        QVERIFY(banner > 0);
        QVERIFY2(logo.width() >= banner, qPrintable(QStringLiteral("%1 < %2").arg(logo.width()).arg(banner)));
        QVERIFY(logo.left() >= 0 && logo.right() < fixed.width());
        QCOMPARE(title, w.files().text("OPERATION_TIPS/menu_about"));
    }

    // For each language: the flash dialog for chip types 2 to 10, the OTP dialog, custom erase for
    // types 3, 4, 6 and 10, write protect for type 2, and the about, login and interface windows,
    // whose type goes unused.
    void every_window_fits_a_laptop_screen_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("chip_type");
        for (bool english : {false, true}) {
            const char *language = english ? "en" : "zh";
            for (int type = 2; type <= 10; ++type)
                QTest::newRow(qPrintable(QStringLiteral("%1 flash options, type %2").arg(language).arg(type)))
                    << english << "flash" << type;
            QTest::newRow(qPrintable(QStringLiteral("%1 OTP options").arg(language))) << english << "otp" << 1;
            for (int type : {3, 4, 6, 10})
                QTest::newRow(qPrintable(QStringLiteral("%1 custom erase, type %2").arg(language).arg(type)))
                    << english << "custom erase" << type;
            QTest::newRow(qPrintable(QStringLiteral("%1 write protect").arg(language)))
                << english << "write protect" << 2;
            QTest::newRow(qPrintable(QStringLiteral("%1 about").arg(language))) << english << "about" << 0;
            QTest::newRow(qPrintable(QStringLiteral("%1 login").arg(language))) << english << "login" << 0;
            QTest::newRow(qPrintable(QStringLiteral("%1 interface picture").arg(language)))
                << english << "interface" << 0;
        }
    }
    // Opens the window with its own ProgramFiles in the chosen language, requires its minimum to
    // fit 1366 × 700, then shrinks it to that minimum and requires OK and Cancel, where present,
    // to lie wholly inside.
    void every_window_fits_a_laptop_screen()
    {
        QFETCH(bool, english);
        QFETCH(QString, window);
        QFETCH(int, chip_type);
        ProgramFiles files(QCoreApplication::applicationDirPath());
        files.use_english(english);
        const auto opened = open_window(files, window, chip_type);
        QWidget *w = opened->window.get();
        w->show();
        // 1366 x 768 less a title bar and a panel.
        const QSize laptop(1366, 700);
        // Takes the larger of the size hint and any explicit minimum in each dimension, since the
        // window cannot shrink below either.
        const QSize minimum = w->minimumSizeHint().expandedTo(w->minimumSize());
        QVERIFY2(minimum.width() <= laptop.width() && minimum.height() <= laptop.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(minimum.width()).arg(minimum.height())));
        // OK and Cancel stay in view at the smallest size.
        w->resize(minimum);
        // Processes the resize so that the buttons reach their final positions before they are
        // measured.
        QCoreApplication::processEvents();
        // A window that lacks either button skips that check.
        for (const char *name : {"pushButton_ok", "pushButton_cancle"}) {
            if (auto *button = w->findChild<QPushButton *>(name)) {
                // The button's rectangle in window coordinates, which stays right for buttons
                // nested inside group boxes.
                const QRect inside(button->mapTo(w, QPoint(0, 0)), button->size());
                QVERIFY2(w->rect().contains(inside), name);
            }
        }
    }

    // After switching language through its menu actions, the main window's minimum size hint must
    // fit 1366 × 700 in both languages.
    void main_window_fits_a_laptop_screen()
    {
        MainWindow w;
        for (const char *language : {"action_chinese", "action_english"}) {
            w.findChild<QAction *>(language)->trigger();
            QVERIFY(w.minimumSizeHint().width() <= 1366 && w.minimumSizeHint().height() <= 700);
        }
    }

    // The same windows as the laptop-screen rows, without the interface picture.
    void chinese_interface_has_no_english_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("chip_type");
        for (int type = 2; type <= 10; ++type)
            QTest::newRow(qPrintable(QStringLiteral("flash options, type %1").arg(type))) << "flash" << type;
        QTest::newRow("OTP options") << "otp" << 1;
        for (int type : {3, 4, 6, 10})
            QTest::newRow(qPrintable(QStringLiteral("custom erase, type %1").arg(type))) << "custom erase" << type;
        QTest::newRow("write protect") << "write protect" << 2;
        QTest::newRow("about") << "about" << 0;
        QTest::newRow("login") << "login" << 0;
    }
    // Opens each window in Chinese, with Qt's texts in Chinese too, and lists every visible text
    // that has no CJK ideograph but still holds a word of two or more Latin letters once the
    // allowed names are removed.
    void chinese_interface_has_no_english()
    {
        QFETCH(QString, window);
        QFETCH(int, chip_type);
        ProgramFiles files(QCoreApplication::applicationDirPath());
        files.use_english(false);
        QVERIFY(use_qt_language(false));
        const auto opened = open_window(files, window, chip_type);
        // Names of things stay as they are; a text with other Latin words must be Chinese too.
        const QRegularExpression names("\\b(Ombrel|Varnel|Flash|Nvr|SRAM|VPP|BG|CRC|ID|TIP|HEX|USB|CH[1-4]|0[xX][0-9A-Fa-f]+)\\b");
        const QRegularExpression latin_word("[A-Za-z]{2,}");
        const QRegularExpression chinese("[\\x{4e00}-\\x{9fff}]");
        QStringList english;
        for (const QString &text : visible_texts(opened->window.get())) {
            // One ideograph in U+4E00–U+9FFF makes a text count as Chinese, even if it has Latin
            // words in it.
            if (chinese.match(text).hasMatch())
                continue;
            // Example: "CRC OK" loses CRC but keeps OK, so it is listed; "CRC 0x12" has no letters
            // left once both names are removed, so it passes.
            if (latin_word.match(QString(text).remove(names)).hasMatch())
                english << text;
        }
        QVERIFY2(english.isEmpty(), qPrintable(english.join(" | ")));
    }

    // A QDialogButtonBox made after the main window shows Chinese standard texts that follow the
    // language actions both ways; processEvents lets each change reach the box before its texts
    // are read.
    void qt_texts_follow_the_interface_language()
    {
        MainWindow w;
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QString("确定"));
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QString("取消"));
        w.findChild<QAction *>("action_english")->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QString("OK"));
        // The Yes button keeps its mnemonic in both languages: &Yes in English, 是(&Y) in Chinese.
        QCOMPARE(buttons.button(QDialogButtonBox::Yes)->text(), QString("&Yes"));
        w.findChild<QAction *>("action_chinese")->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(buttons.button(QDialogButtonBox::Yes)->text(), QString("是(&Y)"));
    }
};

OMBREL_TEST_MAIN(TestWindowLook)
#include "test_window_look.moc"
