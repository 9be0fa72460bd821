/*
 * Routes every message box, dialog, file prompt, document open, restart, program start and quit
 * through a replaceable handler. Each function calls its handler when one is set and otherwise
 * does the real Qt action. A handler must therefore be set before the call it is meant to
 * redirect. The handlers are file-scope std::function objects that start empty.
 */
#include "ui/prompts.h"

#include <QDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QUrl>

namespace {

MessageHandler message_handler;
DialogHandler dialog_handler;
FileHandler file_handler;
DocumentHandler document_handler;
RestartHandler restart_handler;
ProgramStartHandler program_start_handler;
QuitHandler quit_handler;

} // namespace

QMessageBox::StandardButton show_message(QMessageBox::Icon icon, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons, QWidget *parent)
{
    // The handler gets no parent widget, and the button it returns is passed on as the answer.
    if (message_handler)
        return message_handler(MessageRequest{icon, title, text, buttons});
    QMessageBox box(icon, title, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void show_tip(const QString &title, const QString &text)
{
    // This passes no parent, so the box has no owning window.
    show_message(QMessageBox::Question, title, text, QMessageBox::Yes);
}

int exec_dialog(QDialog &dialog)
{
    if (dialog_handler)
        return dialog_handler(dialog);
    return dialog.exec();
}

QString ask_open_file(QWidget *parent, const QString &caption, const QString &directory, const QString &filter)
{
    if (file_handler)
        return file_handler(FileRequest{false, caption, directory, filter});
    // A cancelled dialog answers with an empty string.
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QString ask_save_file(QWidget *parent, const QString &caption, const QString &directory, const QString &filter)
{
    if (file_handler)
        return file_handler(FileRequest{true, caption, directory, filter});
    return QFileDialog::getSaveFileName(parent, caption, directory, filter);
}

void set_message_handler(MessageHandler handler)
{
    message_handler = std::move(handler);
}

void set_dialog_handler(DialogHandler handler)
{
    dialog_handler = std::move(handler);
}

void set_file_handler(FileHandler handler)
{
    file_handler = std::move(handler);
}

bool open_document(const QString &path)
{
    if (document_handler)
        return document_handler(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool restart_program()
{
    if (restart_handler)
        return restart_handler();
    // mid(1) drops the program path that arguments() begins with, so only the user's arguments are
    // passed again.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1),
                                   QDir::currentPath());
}

void set_document_handler(DocumentHandler handler)
{
    document_handler = std::move(handler);
}

void set_restart_handler(RestartHandler handler)
{
    restart_handler = std::move(handler);
}

bool start_program(const QString &program)
{
    if (program_start_handler)
        return program_start_handler(program);
    // The program gets no arguments and runs in this program's directory, not in the current one.
    return QProcess::startDetached(program, {}, QCoreApplication::applicationDirPath());
}

void quit_application()
{
    // With a handler set, QCoreApplication::quit is not called, so the event loops keep running
    // unless the handler ends them.
    if (quit_handler)
        return quit_handler();
    QCoreApplication::quit();
}

void set_program_start_handler(ProgramStartHandler handler)
{
    program_start_handler = std::move(handler);
}

void set_quit_handler(QuitHandler handler)
{
    quit_handler = std::move(handler);
}
