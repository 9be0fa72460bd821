#pragma once

// Qt's own texts (the standard buttons of message boxes, file dialogs, the context menus of
// text fields) follow the interface language: the Chinese interface installs the system's
// Chinese translation of Qt, the English one removes it. False when the Chinese
// translation is not installed; Qt's texts then stay English.
bool use_qt_language(bool english);
