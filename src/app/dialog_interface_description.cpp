/*
 * Builds the interface-picture dialog from its generated form, and frees the form on destruction.
 */
#include "app/dialog_interface_description.h"

#include "ui_dialog_interface_description.h"

Dialog_interface_description::Dialog_interface_description(QWidget *parent)
    : QDialog(parent), ui(new Ui::Dialog_interface_description)
{
    ui->setupUi(this);
}

Dialog_interface_description::~Dialog_interface_description()
{
    delete ui;
}
