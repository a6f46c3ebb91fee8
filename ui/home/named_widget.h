#pragma once
// Makes a widget that carries its control name as object name (translations and tests find it
// by that name).

#include <QString>
#include <QWidget>
#include <utility>

template <class Widget, class... Arguments>
Widget* MakeNamed(const char* Name, QWidget* Parent, Arguments&&... arguments) {
    auto* widget = new Widget(std::forward<Arguments>(arguments)..., Parent);
    widget->setObjectName(QLatin1String(Name));
    return widget;
}
