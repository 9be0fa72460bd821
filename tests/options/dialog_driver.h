#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QDialog;
class QSettings;
class QWidget;

// Drives a dialog headlessly: answers its message boxes, remembers their texts, and fills
// widgets from "objectName=value;..." (check boxes 1/0 by clicking, combo boxes "#index",
// line and text edits their text).
class DialogDriver {
public:
    DialogDriver();
    ~DialogDriver();

    const QSettings *texts() const { return m_texts.get(); }
    QSettings *conf() const { return m_conf.get(); }
    QString text(const QString &key) const;

    QStringList messages;
    bool fill(QWidget *dialog, const QString &setup);
    static void press(QWidget *dialog, const char *button);

private:
    std::unique_ptr<QSettings> m_texts;
    std::unique_ptr<QSettings> m_conf;
};
