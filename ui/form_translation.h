#pragma once
// Translating a form from the loaded language file (foundation/language_lookup.h). Controls are
// found by objectName, the control name of the form; the section is the form's objectName, hints
// come from the form's name + "_HINTS". Each kind of Qt control plays the role of one kind of
// control of the forms:
//   QAction (menu item), a QMenu's title      text, no unescaping
//   QRadioButton                              text
//   QCheckBox                                 text; tool tip from "_HINTS"
//   QPushButton                               text; tool tip from "_HINTS" (shown when not empty)
//   toggle switch (a widget with the          both captions from the switch's one key; tool tip
//     properties captionOn and captionOff)      from "_HINTS"
//   QTreeView, QTableView                     each column header, key = view name + "_" + caption
//   QLabel with text or tool tip              tool tip from "_HINTS" first, then the text when it
//                                               or the new tool tip is not empty
//   QLabel showing only an image              tool tip from the form's own section
//   QLineEdit                                 placeholder text when not empty; never its text
//   QToolButton                               "{ }": the tool tip "Add variables" in the current
//                                               language; a shown text: text; otherwise tool tip
//                                               from the form's own section
//   QGroupBox title, QTabWidget tab text,     no unescaping; a panel drawn as a raised bevel in a
//     panel caption (a QFrame with the          lowered one (Panel, Sunken, mid line) gets a
//     property caption)                         leading blank; then the walk goes inside
//   QComboBox                                 not translated
// "Text" means the form text lookup with the current value as default, then IniUnescape. Line
// edits and combo boxes are set to left-to-right. Other widgets are containers and are walked
// into; windows the form owns (other forms) are not.

#include <QString>

class QWidget;

// Translates Form and everything inside it; the form's window title too, except for the main
// window ("PrimaryForm"). With SkipIfEnglish and the current language "English" (any case) it
// does nothing. Level is handed on unchanged. A failure abandons the rest of the form (logged
// with debug logging). Main thread.
void LF_TranslateForm(QWidget* Form, int Level, bool SkipIfEnglish);

// The controls keep their fonts, as the program always did: the font the forms ask for is set
// by the widget kit itself.
void LF_ModifyFontsFor(QWidget* Control, const QString& FontName);

// Called by every frame and dialog when created; does nothing.
void LF_ExportCaptions(QWidget* FormOrFrame);
