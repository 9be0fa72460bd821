// Pictures of the real windows for the user manuals, taken at build time: the program's
// own forms are built offscreen in each language, filled as an operator would see them,
// and grabbed. The manuals therefore always show the windows as they are.
//
// usage: make_screenshots OUTPUT_DIR
// Writes OUTPUT_DIR/zh/NAME.png and OUTPUT_DIR/en/NAME.png. Needs QT_QPA_PLATFORM=offscreen
// and a HOME of its own (the program files are opened as the program opens them) and runs
// beside the program's data, like the program.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "app/mainwindow.h"
#include "config/chip_settings.h"
#include "login/dialog_login.h"
#include "net/form_web_files.h"
#include "options/dialog_offline_custom_erase.h"
#include "options/dialog_offline_write.h"
#include "options/dialog_offline_write_otp.h"
#include "options/dialog_offline_write_protect.h"
#include "options/record_bytes.h"

namespace {

bool save(QWidget &window, const QString &path)
{
    window.show();
    QCoreApplication::processEvents();
    if (window.grab().save(path, "PNG"))
        return true;
    std::fprintf(stderr, "make_screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

// The buffers the main window hands to the option dialogs.
struct Buffers {
    std::vector<unsigned char> record = std::vector<unsigned char>(FLASH_ARRAY_SIZE, 0);
    std::vector<unsigned char> user_data = std::vector<unsigned char>(USER_DATA_SIZE, 0xFF);
    std::vector<unsigned char> system_data = std::vector<unsigned char>(SYSTEM_DATA_SIZE, 0);
    unsigned char add = 0;
    uint key = 0;
};

bool main_window(MainWindow &window, const QString &dir)
{
    const ProgramFiles &files = window.files();
    window.resize(1000, 620);
    window.findChild<QPushButton *>(QStringLiteral("pushButton_clear"))->click();
    window.slot_input_files_msg(QStringLiteral("/home/operator/firmware/remote_v2.ihex"));
    window.slot_print_msg(files.text(QStringLiteral("OPERATION_TIPS/files_input_successful")), Qt::black);
    window.slot_print_msg(files.text(QStringLiteral("OPERATION_TIPS/address_start")) + QStringLiteral("0x00000"),
                          Qt::black);
    window.slot_print_msg(files.text(QStringLiteral("OPERATION_TIPS/end_address")) + QStringLiteral("0x03bff"),
                          Qt::black);
    window.slot_print_msg(files.text(QStringLiteral("OPERATION_TIPS/check_number")) + QStringLiteral("28345"),
                          Qt::black);
    window.slot_print_msg(QStringLiteral("/home/operator/firmware/remote_v2.ihex"), QColor(128, 128, 128));
    return save(window, dir + QStringLiteral("/main_window.png"));
}

// The part of a form that the named group boxes cover, with a small margin.
QRect groups_area(QWidget *form, std::initializer_list<const char *> names)
{
    QRect area;
    for (const char *name : names) {
        if (QWidget *group = form->findChild<QWidget *>(QLatin1String(name)))
            area = area.united(group->geometry());
    }
    return area.adjusted(-6, -6, 6, 6).intersected(form->rect());
}

// The flash options in two pictures, each at a size a page shows readably: the options of
// the burn itself on the left of the form, the custom data on its right.
bool flash_options(ProgramFiles &files, const QString &dir)
{
    Dialog_offline_write dialog(files);
    Buffers b;
    dialog.slot_init(4, QStringLiteral("ZKA-1003"), 0, b.record.data(), &b.add, b.user_data.data(),
                     b.system_data.data(), &b.key);
    // The whole form, not the part a small screen would show.
    auto *area = dialog.findChild<QScrollArea *>(QStringLiteral("scrollArea_options"));
    const QSize around = dialog.sizeHint() - area->sizeHint();
    dialog.resize(area->widget()->sizeHint() + around);
    dialog.show();
    QCoreApplication::processEvents();
    QWidget *form = area->widget();
    const QRect burn = groups_area(form, {"groupBox_burn_select", "groupBox_user_data_burn", "groupBox_burn_times",
                                          "groupBox_pro_level", "groupBox_voice_data"});
    const QRect custom = groups_area(form, {"groupBox_flash_grou", "groupBox_custom_data"});
    const QString left = dir + QStringLiteral("/flash_options.png");
    const QString right = dir + QStringLiteral("/flash_custom_data.png");
    if (form->grab(burn).save(left, "PNG") && form->grab(custom).save(right, "PNG"))
        return true;
    std::fprintf(stderr, "make_screenshots: cannot write %s\n", qPrintable(left));
    return false;
}

bool otp_options(ProgramFiles &files, const QString &dir)
{
    Dialog_offline_write_otp dialog(files);
    Buffers b;
    dialog.set_wide_range(true);
    dialog.slot_init(0, b.record.data(), &b.add, &b.key);
    dialog.adjustSize();
    return save(dialog, dir + QStringLiteral("/otp_options.png"));
}

bool custom_erase(ProgramFiles &files, const QString &dir)
{
    Dialog_offline_custom_erase dialog(files);
    dialog.slot_init(4);
    dialog.adjustSize();
    return save(dialog, dir + QStringLiteral("/custom_erase.png"));
}

bool write_protect(ProgramFiles &files, const QString &dir)
{
    Dialog_offline_write_protect dialog(files);
    dialog.set_chip(chip_family(2, QStringLiteral("ZKA-1002")));
    dialog.slot_init();
    dialog.adjustSize();
    return save(dialog, dir + QStringLiteral("/write_protect.png"));
}

bool login(ProgramFiles &files, const QString &dir)
{
    Dialog_login dialog(files);
    dialog.adjustSize();
    return save(dialog, dir + QStringLiteral("/login.png"));
}

// The web burn file form as an operator fills it in.
bool web_files(ProgramFiles &files, const QString &dir)
{
    Form_web_files form(files);
    form.init();
    const std::pair<const char *, const char *> entries[] = {{"lineEdit_version", "12"},
                                                             {"lineEdit_number", "1000"},
                                                             {"lineEdit_name", "line01"},
                                                             {"lineEdit_password", "secret"}};
    for (const auto &entry : entries)
        form.findChild<QLineEdit *>(QLatin1String(entry.first))->setText(QLatin1String(entry.second));
    form.adjustSize();
    return save(form, dir + QStringLiteral("/web_files.png"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ombrel"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_screenshots OUTPUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    MainWindow window;
    emit window.signal_init();
    bool ok = true;
    for (bool english : {false, true}) {
        window.findChild<QAction *>(english ? QStringLiteral("action_english") : QStringLiteral("action_chinese"))
            ->trigger();
        const QString dir = out + (english ? QStringLiteral("/en") : QStringLiteral("/zh"));
        QDir().mkpath(dir);
        ProgramFiles &files = window.files();
        ok = main_window(window, dir) && flash_options(files, dir) && otp_options(files, dir) &&
             custom_erase(files, dir) && write_protect(files, dir) && login(files, dir) &&
             web_files(files, dir) && ok;
    }
    return ok ? 0 : 1;
}
