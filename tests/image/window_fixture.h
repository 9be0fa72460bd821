#pragma once

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <vector>

#include "app/mainwindow.h"
#include "platform/d2xx_backend.h"
#include "sim/sim_d2xx.h"
#include "hex_records.h"
#include "image/image_buffer.h"
#include "login/login_flags.h"
#include "support/window_idle.h"
#include "ui/prompts.h"

// A main window after login, with a fresh emulated programmer, on a chosen chip; the
// chip chosen before is put back at the end.
class LoggedInWindow {
public:
    explicit LoggedInWindow(const QString &chip, int config_user = 0)
    {
        login_flags = LoginFlags();
        login_flags.config_user = config_user;
        std::unique_ptr<SimD2xx> backend = make_sim_backend(SimConfig());
        sim = backend.get();
        set_d2xx_backend(std::move(backend));
        saved = window.program_conf()->value(QStringLiteral("MainSetting/current_chip_type"));
        emit window.signal_init();
        auto *chips = window.findChild<QComboBox *>(QStringLiteral("comboBox_chip"));
        chips->setCurrentIndex(chips->findText(chip));
        wait_until_idle(window);
        log()->clear();
    }
    ~LoggedInWindow()
    {
        window.program_conf()->setValue(QStringLiteral("MainSetting/current_chip_type"), saved);
        set_file_handler(nullptr);
        set_dialog_handler(nullptr);
        set_message_handler(nullptr);
        login_flags = LoginFlags();
    }

    QTextEdit *log() const { return window.findChild<QTextEdit *>(QStringLiteral("textEdit_output_msg")); }
    QString last_line() const { return log()->document()->lastBlock().text(); }
    QColor last_colour() const
    {
        return log()->document()->lastBlock().begin().fragment().charFormat().foreground().color();
    }
    QStringList lines() const { return log()->toPlainText().split(QLatin1Char('\n')); }
    QString text(const char *key) const { return window.texts()->text(QLatin1String(key)); }
    void trigger(const char *action) { window.findChild<QAction *>(QLatin1String(action))->trigger(); }
    void click(const char *button) { window.findChild<QPushButton *>(QLatin1String(button))->click(); }
    bool idle() { return wait_until_idle(window); }
    // Every byte the programmer took so far.
    QByteArray received() const { return sim->device(0)->received(); }
    // The bytes the programmer takes from the start of step until the worker is done; empty
    // when no download succeeded meanwhile.
    QByteArray download_stream(const std::function<void()> &step)
    {
        const int before = received().size();
        step();
        if (!idle() || !lines().contains(QStringLiteral("下载成功")))
            return {};
        return received().mid(before);
    }

    SimD2xx *sim = nullptr;
    MainWindow window;
    QVariant saved;
};

// A program of counting bytes at start, as an Intel HEX file.
inline QByteArray program_bytes(int length)
{
    QByteArray bytes;
    for (int i = 0; i < length; ++i)
        bytes.append(char(i * 5 + 3));
    return bytes;
}

inline void write_hex_file(const QString &path, int start, const QByteArray &program)
{
    QByteArray text;
    for (int offset = 0; offset < program.size(); offset += 32)
        text += hex_record(start + offset, 0x00, program.mid(offset, 32));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(text + hex_eof());
}

// What a test saw of an image at one moment.
struct ImageSnapshot {
    std::uint16_t state = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t length = 0;
    std::uint16_t crc16 = 0;
    QByteArray data;

    static ImageSnapshot of(const ImageBuffer &image)
    {
        ImageSnapshot s;
        s.state = image.state;
        s.start = image.start_address;
        s.end = image.end_address;
        s.length = image.length;
        s.crc16 = image.crc16;
        s.data = QByteArray(reinterpret_cast<const char *>(image.data), int(IMAGE_BLANK_SIZE));
        return s;
    }
    bool operator==(const ImageSnapshot &o) const
    {
        return state == o.state && start == o.start && end == o.end && length == o.length && crc16 == o.crc16 &&
               data == o.data;
    }
};

// The bytes the programmer takes for a download of a program file, loaded through the file
// menu, with the options the dialog handler chooses; empty when the download failed.
inline QByteArray program_download(const QString &chip, const QString &hex, const DialogHandler &choose)
{
    LoggedInWindow w(chip);
    set_file_handler([hex](const FileRequest &) { return hex; });
    w.trigger("action_local_files");
    if (!w.idle() || !image_usable(main_image))
        return {};
    set_dialog_handler(choose);
    return w.download_stream([&w] { w.click("pushButton_download_to_burner"); });
}
