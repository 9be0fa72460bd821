#pragma once

#include <QDialog>

namespace Ui {
class Dialog_about;
}

// Shows the software and hardware versions and the maker's contact lines, all data of
// the per-user configuration file.
class Dialog_about : public QDialog {
    Q_OBJECT
public:
    Dialog_about(const QString &user_conf_path, QWidget *parent = nullptr);
    ~Dialog_about() override;

public slots:
    void init();

private:
    QString m_conf_path;
    Ui::Dialog_about *ui;
};
