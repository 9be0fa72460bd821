#pragma once

class QLineEdit;
class QString;

// Widens a line edit, where it is narrower, so that it shows the widest text it is meant
// to hold whole, with its frame and margins, in the current font.
void fit_line_edit_to(QLineEdit *field, const QString &widest);
