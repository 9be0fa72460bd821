#pragma once

#include <QDialog>

class ProgramFiles;

namespace Ui {
class Dialog_about;
}

// Shows the software and hardware versions and the maker's contact lines, all data of
// the per-user configuration file.
class Dialog_about : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_about(const ProgramFiles &files, QWidget *parent = nullptr);
    ~Dialog_about() override;

public slots:
    void init();

private:
    const ProgramFiles &m_files;
    Ui::Dialog_about *ui;
};
