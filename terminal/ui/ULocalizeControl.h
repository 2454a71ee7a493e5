#pragma once
// Translates a window by component name: the form's caption and the caption of every named component it
// owns are looked up in the language texts (section = the form's name unless given), and learned when new.

#include <string>

class QWidget;
class TSYSResources;

// A component whose dynamic property "Tag" is this keeps its design-time text.
constexpr int TagKeepText = 99;

void LocalizeControl(TSYSResources& Resources, QWidget* Control, const std::string& Section = {});

// Qt's own texts (standard buttons, message boxes, file dialogs) in the language of the language texts:
// Qt's simplified or traditional Chinese translations, or Qt's built-in English. Replaces what an earlier
// call installed; false when the translation is missing (Qt's English then stays).
bool LoadQtTranslations(const TSYSResources& Resources);
