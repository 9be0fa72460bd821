/*
 * Routes message boxes, modal dialogs and file choosers through file-local handlers that tests can
 * set; with no handler set, the real Qt dialog is shown.
 */
#include "brixtool/brix_prompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

std::function<void(const QString &)> message_handler;
std::function<int(QDialog &)> dialog_handler;
std::function<QString(const QString &)> file_handler;

} // namespace

void show_message(QWidget *parent, const QString &text)
{
    if (message_handler)
        message_handler(text);
    else
        QMessageBox::warning(parent, QStringLiteral("BrixTool"), text);
}

int exec_dialog(QDialog &dialog)
{
    // With a handler the dialog is never executed, and the handler's return value stands in for
    // exec()'s result code.
    return dialog_handler ? dialog_handler(dialog) : dialog.exec();
}

QString ask_open_file(QWidget *parent, const QString &filter)
{
    // The handler sees only the filter; the parent is used only by the real file dialog.
    return file_handler ? file_handler(filter) : QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

void set_message_handler(std::function<void(const QString &)> handler)
{
    message_handler = std::move(handler);
}

void set_dialog_handler(std::function<int(QDialog &)> handler)
{
    dialog_handler = std::move(handler);
}

void set_file_handler(std::function<QString(const QString &)> handler)
{
    file_handler = std::move(handler);
}
