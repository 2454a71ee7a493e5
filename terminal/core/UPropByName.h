#pragma once
// Access to an object's properties by name: its declared Qt properties and its dynamic ones, the stand-in
// of the published properties that window translation and other generic code walk over.

#include <QMetaObject>
#include <QString>

class QObject;

// When Instance has a property Name that holds an object: Obj := that object if it is a MinClass (or a
// descendant), else null; true. Otherwise Obj := null, false.
bool GetObjectPropByName(const QObject* Instance, const char* Name, const QMetaObject& MinClass, QObject*& Obj);
bool HasPropByName(const QObject* Instance, const char* Name);
// Sets the property when it exists and holds a text; otherwise nothing.
void SetStrPropByName(QObject* Instance, const char* Name, const QString& Value);
// Value := empty, then the property's text when it exists and holds one (true); otherwise false.
bool GetStrPropByName(const QObject* Instance, const char* Name, QString& Value);
