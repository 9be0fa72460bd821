/*
 * Starts the application and installs the programmer backend chosen from the arguments; if that
 * fails, it prints the installer's reason and exits with 2 before BrixTool is created.
 */
#include <QApplication>

#include "backends/programmer_backends.h"
#include "brixtool/cbrixtoolapp.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("BrixTool"));
    QString problem;
    if (!install_programmer(chosen_programmer(programmer_from_arguments(QCoreApplication::arguments())), QString(),
                            &problem)) {
        qCritical("%s", qPrintable(problem));
        return 2;
    }
    CBrixToolApp brixtool;
    brixtool.init_instance();
    return 0;
}
