#pragma once
// Everything a window's unit needs of the form layer, but the message dialog (forms/Dialogs.h).

#include "Application.h"
#include "Button.h"
#include "Edit.h"
#include "Fonts.h"
#include "Form.h"
#include "Label.h"
#include "Layout.h"
#include "Menu.h"
#include "ModalResult.h"
#include "Panel.h"
#include "WaitCursor.h"
