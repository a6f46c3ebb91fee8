// The table behind the key codes of platform/input_synthesis.h. Edit here to teach the program
// another key.

#include "platform/linux/windows_key_table.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace {

const WindowsKeyBySym kBySym[] = {
    {0x08, XK_BackSpace}, {0x09, XK_Tab}, {0x0C, XK_Clear}, {0x0D, XK_Return}, {0x13, XK_Pause},
    {0x1B, XK_Escape}, {0x20, XK_space}, {0x21, XK_Prior}, {0x22, XK_Next}, {0x23, XK_End},
    {0x24, XK_Home}, {0x25, XK_Left}, {0x26, XK_Up}, {0x27, XK_Right}, {0x28, XK_Down},
    {0x29, XK_Select}, {0x2A, XK_Print}, {0x2B, XK_Execute}, {0x2C, XK_Print}, {0x2D, XK_Insert},
    {0x2E, XK_Delete}, {0x2F, XK_Help}, {0x5D, XK_Menu}, {0x5F, XF86XK_Sleep},
    {0x60, XK_KP_0}, {0x61, XK_KP_1}, {0x62, XK_KP_2}, {0x63, XK_KP_3}, {0x64, XK_KP_4},
    {0x65, XK_KP_5}, {0x66, XK_KP_6}, {0x67, XK_KP_7}, {0x68, XK_KP_8}, {0x69, XK_KP_9},
    {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add}, {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal}, {0x6F, XK_KP_Divide},
    {0x70, XK_F1}, {0x71, XK_F2}, {0x72, XK_F3}, {0x73, XK_F4}, {0x74, XK_F5}, {0x75, XK_F6},
    {0x76, XK_F7}, {0x77, XK_F8}, {0x78, XK_F9}, {0x79, XK_F10}, {0x7A, XK_F11}, {0x7B, XK_F12},
    {0x7C, XK_F13}, {0x7D, XK_F14}, {0x7E, XK_F15}, {0x7F, XK_F16}, {0x80, XK_F17}, {0x81, XK_F18},
    {0x82, XK_F19}, {0x83, XK_F20}, {0x84, XK_F21}, {0x85, XK_F22}, {0x86, XK_F23}, {0x87, XK_F24},
    {0x90, XK_Num_Lock}, {0x91, XK_Scroll_Lock},
    {0xA6, XF86XK_Back}, {0xA7, XF86XK_Forward}, {0xA8, XF86XK_Refresh}, {0xA9, XF86XK_Stop},
    {0xAA, XF86XK_Search}, {0xAB, XF86XK_Favorites}, {0xAC, XF86XK_HomePage},
    {0xAD, XF86XK_AudioMute}, {0xAE, XF86XK_AudioLowerVolume}, {0xAF, XF86XK_AudioRaiseVolume},
    {0xB0, XF86XK_AudioNext}, {0xB1, XF86XK_AudioPrev}, {0xB2, XF86XK_AudioStop},
    {0xB3, XF86XK_AudioPlay}, {0xB4, XF86XK_Mail}, {0xB5, XF86XK_AudioMedia},
    {0xB6, XF86XK_MyComputer}, {0xB7, XF86XK_Calculator},
};

// The generic Shift, Ctrl and Alt codes (16, 17, 18) press the left keys.
const WindowsKeyByName kByName[] = {
    {0x10, "LFSH"}, {0x11, "LCTL"}, {0x12, "LALT"}, {0xA0, "LFSH"}, {0xA1, "RTSH"}, {0xA2, "LCTL"},
    {0xA3, "RCTL"}, {0xA4, "LALT"}, {0xA5, "RALT"}, {0x5B, "LWIN"}, {0x5C, "RWIN"}, {0x14, "CAPS"},
    {0xBA, "AC10"}, {0xBB, "AE12"}, {0xBC, "AB08"}, {0xBD, "AE11"}, {0xBE, "AB09"}, {0xBF, "AB10"},
    {0xC0, "TLDE"}, {0xDB, "AD11"}, {0xDC, "BKSL"}, {0xDD, "AD12"}, {0xDE, "AC11"}, {0xE2, "LSGT"},
};

// F13 to F24 where a layout gives them no keysym of their own (the usual case): their keys.
const WindowsKeyByName kFunctionKeysByName[] = {
    {0x7C, "FK13"}, {0x7D, "FK14"}, {0x7E, "FK15"}, {0x7F, "FK16"}, {0x80, "FK17"}, {0x81, "FK18"},
    {0x82, "FK19"}, {0x83, "FK20"}, {0x84, "FK21"}, {0x85, "FK22"}, {0x86, "FK23"}, {0x87, "FK24"},
};

const WindowsKeyByName kByUsPlace[] = {
    {'A', "AC01"}, {'B', "AB05"}, {'C', "AB03"}, {'D', "AC03"}, {'E', "AD03"}, {'F', "AC04"},
    {'G', "AC05"}, {'H', "AC06"}, {'I', "AD08"}, {'J', "AC07"}, {'K', "AC08"}, {'L', "AC09"},
    {'M', "AB07"}, {'N', "AB06"}, {'O', "AD09"}, {'P', "AD10"}, {'Q', "AD01"}, {'R', "AD04"},
    {'S', "AC02"}, {'T', "AD05"}, {'U', "AD07"}, {'V', "AB04"}, {'W', "AD02"}, {'X', "AB02"},
    {'Y', "AD06"}, {'Z', "AB01"}, {'1', "AE01"}, {'2', "AE02"}, {'3', "AE03"}, {'4', "AE04"},
    {'5', "AE05"}, {'6', "AE06"}, {'7', "AE07"}, {'8', "AE08"}, {'9', "AE09"}, {'0', "AE10"},
};

}  // namespace

std::span<const WindowsKeyBySym> WindowsKeysBySym() { return kBySym; }
std::span<const WindowsKeyByName> WindowsKeysByName() { return kByName; }
std::span<const WindowsKeyByName> WindowsKeysByUsPlace() { return kByUsPlace; }
std::span<const WindowsKeyByName> WindowsFunctionKeysByName() { return kFunctionKeysByName; }
