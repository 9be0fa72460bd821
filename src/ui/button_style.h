#pragma once

// The rounded blue look shared by the push buttons of the main window and the login.
inline constexpr const char *push_button_style =
    "QPushButton {background-color: rgb(100, 203, 255);border-radius:8px;}"
    "QPushButton:hover {border:2px solid rgb(5,101,255)}"
    "QPushButton:pressed {background-color: rgb(5,101,255)}";
