#pragma once

// The whole touch control set, for a screen's source file. docs/touch.md shows how it fits together.

#include "touch/Containers.h"
#include "touch/Layout.h"
#include "touch/Palette.h"
#include "touch/Pickers.h"
#include "touch/QVEdit.h"
#include "touch/QVForm.h"
#include "touch/TochStringGrid.h"
#include "touch/dialogs/DateDialog.h"
#include "touch/dialogs/FileChooser.h"
#include "touch/dialogs/Keypad.h"
#include "touch/dialogs/Messages.h"
#include "touch/dialogs/PickList.h"
#include "touch/dialogs/TextInput.h"
#include "touch/dialogs/Toast.h"
