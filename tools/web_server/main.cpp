// ombrel-web-server: the burn-file and update services on this machine, for trying the web
// flow by hand (with the programmer emulator) without the maker's servers.
//
//   ombrel-web-server --dir DIR [--port N] [--fault close|stall|cut|slow|401|403|404|500 [--on PATH]]
//
// DIR holds version.json (the version reply), burn.hex (the burn file), update.ini (the
// update description) and files/ (the program files of an update); each is read when it is
// asked for, so it may be edited while the server runs.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTextStream>

#include "tools/web_server/web_server.h"

namespace {

int usage(QTextStream &err)
{
    err << "usage: ombrel-web-server --dir DIR [--port N] [--fault close|stall|cut|slow|401|403|404|500 "
           "[--on PATH]]\n";
    return 2;
}

QString file_for(const QString &path)
{
    if (path == QLatin1String("/getVersionJson.do"))
        return QStringLiteral("version.json");
    if (path == QLatin1String("/burnFileAndLanguage.do"))
        return QStringLiteral("burn.hex");
    if (path == QLatin1String("/update.ini"))
        return QStringLiteral("update.ini");
    const QString files = QStringLiteral("/files/");
    const QString name = path.mid(files.size());
    if (path.startsWith(files) && !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String("..") &&
        name != QLatin1String("."))
        return QStringLiteral("files/") + name;
    return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString dir;
    quint16 port = 0;
    QString fault;
    QString fault_path;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString &name = args[i];
        const QString &value = args[i + 1];
        bool ok = true;
        if (name == QLatin1String("--dir"))
            dir = value;
        else if (name == QLatin1String("--port"))
            port = static_cast<quint16>(value.toUShort(&ok));
        else if (name == QLatin1String("--fault"))
            fault = value;
        else if (name == QLatin1String("--on"))
            fault_path = value;
        else
            ok = false;
        if (!ok)
            return usage(err);
    }
    if (dir.isEmpty() || args.size() % 2 != 0)
        return usage(err);
    const QHash<QString, WebServer::Fault> faults{{"close", WebServer::Fault::close},
                                                  {"stall", WebServer::Fault::stall},
                                                  {"cut", WebServer::Fault::cut},
                                                  {"slow", WebServer::Fault::slow}};
    bool status_ok = false;
    const int fault_status = fault.toInt(&status_ok);
    if (!fault.isEmpty() && !faults.contains(fault) && !status_ok)
        return usage(err);

    WebServer server;
    server.set_fallback([&](const QString &path) {
        WebServer::Answer answer;
        const QString relative = file_for(path);
        QFile file(QDir(dir).filePath(relative));
        if (relative.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            answer.status = 404;
            return answer;
        }
        answer.body = file.readAll();
        if (!fault.isEmpty() && (fault_path.isEmpty() || fault_path == path)) {
            if (status_ok)
                answer.status = fault_status;
            else
                answer.fault = faults.value(fault);
        }
        return answer;
    });
    QObject::connect(&server, &WebServer::request_received,
                     [&out](const QByteArray &target) { out << "GET " << target << Qt::endl; });
    if (!server.listen(QHostAddress::LocalHost, port)) {
        err << "cannot listen: " << server.errorString() << '\n';
        return 1;
    }
    out << "listening on " << server.address() << Qt::endl;
    return app.exec();
}
