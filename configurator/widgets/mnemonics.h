#pragma once

// The keyboard's letters for the captioned controls of a window.

class QWidget;

// Gives every captioned button and box of `window`, and every label that names a control, a letter
// of its own caption that Alt and that letter go to, marked in the caption. A caption set anew
// since the last call is taken as it is (an "&" in it stays an ampersand); the letters are chosen
// in the order the controls were made, each the first letter of a word where one is still free.
void Give_Mnemonics(QWidget* window);

// Gives `window` its mnemonics each time it is shown, and draws where the focus is from its first
// showing on, not only after the first Tab.
void Keep_Keyboard_Cues(QWidget* window);
// Gives every window that keeps its keyboard cues its mnemonics anew, after a change of language.
void Renew_Mnemonics();
