#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include "tools/web_server/web_server.h"

// The local server of the web tests and a user configuration that points at it.
struct WebFixture {
    WebFixture();

    // Writes the WebSetting addresses into the configuration file at conf_path.
    void write_settings(const QString &burn_files, const QString &software, const QString &exe_path) const;
    // The three addresses of this server: burn files at its root, the update description
    // at /update.ini, program files under /files.
    void point_settings_here() const;
    // Serves a version reply and a burn file at the burn-file service's paths.
    void serve_burn_file(const QByteArray &version_json, const QByteArray &hex);

    WebServer server;
    QTemporaryDir dir;
    QString conf_path;
};

// A version reply for chip with success set, as the service sends it; fields may be
// changed or removed afterwards.
QJsonObject version_reply_object(const QString &chip, const QString &file_name = QStringLiteral("web.hex"));
QByteArray json_bytes(const QJsonObject &object);

// A small program for the flash chips: 32 bytes at address 0 and an end record.
QByteArray small_program_hex();
QByteArray small_program_bytes();

// A port on this machine where nothing listens.
quint16 closed_port();
