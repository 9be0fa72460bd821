#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Every message box, modal dialog and file dialog of the main program goes through
// these functions, so that a headless test can read what is asked and answer it.

struct MessageRequest {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};
using MessageHandler = std::function<QMessageBox::StandardButton(const MessageRequest &)>;

QMessageBox::StandardButton show_message(QMessageBox::Icon icon, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons, QWidget *parent = nullptr);
// The question box with a single Yes button that most texts of the program use.
void show_tip(const QString &title, const QString &text);

using DialogHandler = std::function<int(QDialog &)>;
int exec_dialog(QDialog &dialog);

struct FileRequest {
    bool save;
    QString caption;
    QString directory;
    QString filter;
};
using FileHandler = std::function<QString(const FileRequest &)>;
QString ask_open_file(QWidget *parent, const QString &caption, const QString &directory, const QString &filter);
QString ask_save_file(QWidget *parent, const QString &caption, const QString &directory, const QString &filter);

// Opens a local document with the desktop's viewer.
using DocumentHandler = std::function<bool(const QString &path)>;
bool open_document(const QString &path);

// Starts a new detached copy of this program with the same arguments and working directory.
using RestartHandler = std::function<bool()>;
bool restart_program();

// Starts another program, detached, in the program's directory (a downloaded update).
using ProgramStartHandler = std::function<bool(const QString &program)>;
bool start_program(const QString &program);

// Ends the application's event loops, so that the program quits.
using QuitHandler = std::function<void()>;
void quit_application();

// Tests install handlers; an empty handler restores the real boxes and dialogs.
void set_message_handler(MessageHandler handler);
void set_dialog_handler(DialogHandler handler);
void set_file_handler(FileHandler handler);
void set_document_handler(DocumentHandler handler);
void set_restart_handler(RestartHandler handler);
void set_program_start_handler(ProgramStartHandler handler);
void set_quit_handler(QuitHandler handler);
