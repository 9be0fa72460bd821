/*
 * Declares a dialog that takes a tip string through a slot and gives it back as plain text.
 */
#pragma once

#include <QDialog>

namespace Ui {
class Dialog_Tip;
}

class Dialog_Tip : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_Tip(QWidget *parent = nullptr);
    ~Dialog_Tip() override;

    QString shown_text() const;

public slots:
    void slot_tip_str(QString str);

private:
    Ui::Dialog_Tip *ui;
};
