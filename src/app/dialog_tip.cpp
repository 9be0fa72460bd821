/*
 * Shows a tip in a text browser: slot_tip_str replaces the text and shown_text reads it back as
 * plain text.
 */
#include "app/dialog_tip.h"

#include "ui_dialog_tip.h"

Dialog_Tip::Dialog_Tip(QWidget *parent) : QDialog(parent), ui(new Ui::Dialog_Tip)
{
    ui->setupUi(this);
}

Dialog_Tip::~Dialog_Tip()
{
    delete ui;
}

QString Dialog_Tip::shown_text() const
{
    return ui->textBrowser_display->toPlainText();
}

void Dialog_Tip::slot_tip_str(QString str)
{
    ui->textBrowser_display->setText(str);
}
