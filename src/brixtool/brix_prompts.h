#pragma once

#include <QString>

#include <functional>

class QDialog;
class QWidget;

// BrixTool's message boxes, modal dialogs and file dialogs go through these, so that a
// headless test can read what is asked and answer it.
void show_message(QWidget *parent, const QString &text);
int exec_dialog(QDialog &dialog);
QString ask_open_file(QWidget *parent, const QString &filter);

// Tests install handlers; an empty handler restores the real boxes and dialogs.
void set_message_handler(std::function<void(const QString &text)> handler);
void set_dialog_handler(std::function<int(QDialog &)> handler);
void set_file_handler(std::function<QString(const QString &filter)> handler);
