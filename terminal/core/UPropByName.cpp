/*
 * Reads and writes a QObject's properties by name, covering both properties declared through the
 * meta-object and dynamic ones added with setProperty. Every accessor first looks up the
 * property's type through PropType and acts only when that type fits: text for the string
 * accessors, a QObject pointer for the object accessor.
 */
#include "UPropByName.h"

#include <QMetaProperty>
#include <QObject>
#include <QVariant>

namespace {

// The type of the property Name: a declared property's type, or a dynamic property's value type.
QMetaType PropType(const QObject* Instance, const char* Name)
{
    // A null instance gives an invalid type, so every accessor then does nothing or returns false.
    if (!Instance)
        return {};
    const int Index = Instance->metaObject()->indexOfProperty(Name);
    // A declared property wins over a dynamic one of the same name.
    if (Index >= 0)
        return Instance->metaObject()->property(Index).metaType();
    if (Instance->dynamicPropertyNames().contains(Name))
        return Instance->property(Name).metaType();
    return {};
}

bool IsStringType(const QMetaType& Type)
{
    return Type.id() == QMetaType::QString;
}

} // namespace

bool GetObjectPropByName(const QObject* Instance, const char* Name, const QMetaObject& MinClass, QObject*& Obj)
{
    Obj = nullptr;
    // True means the property holds an object pointer even when Obj comes back null because the
    // value is null or of a class outside MinClass.
    if (!(PropType(Instance, Name).flags() & QMetaType::PointerToQObject))
        return false;
    QObject* Value = Instance->property(Name).value<QObject*>();
    if (Value && Value->metaObject()->inherits(&MinClass))
        Obj = Value;
    return true;
}

bool HasPropByName(const QObject* Instance, const char* Name)
{
    return PropType(Instance, Name).isValid();
}

void SetStrPropByName(QObject* Instance, const char* Name, const QString& Value)
{
    // A property of any other type is left alone, even if it could convert from text.
    if (IsStringType(PropType(Instance, Name)))
        Instance->setProperty(Name, Value);
}

bool GetStrPropByName(const QObject* Instance, const char* Name, QString& Value)
{
    Value.clear();
    if (!IsStringType(PropType(Instance, Name)))
        return false;
    Value = Instance->property(Name).toString();
    return true;
}
