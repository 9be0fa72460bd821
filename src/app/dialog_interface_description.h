#pragma once

#include <QDialog>

namespace Ui {
class Dialog_interface_description;
}

// The programming-interface picture, shown beside the main window.
class Dialog_interface_description : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_interface_description(QWidget *parent = nullptr);
    ~Dialog_interface_description() override;

private:
    Ui::Dialog_interface_description *ui;
};
