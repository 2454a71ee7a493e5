/*
 * Checks the by-name property helpers against a plain QObject. HasPropByName and GetStrPropByName
 * see both declared properties such as objectName and dynamic ones made with setProperty. A string
 * read fails on a non-text value and clears its output. SetStrPropByName changes only existing
 * text properties. GetObjectPropByName yields the object only when it inherits the requested
 * class.
 */
#include "UPropByName.h"

#include <QObject>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

TEST(PropByName, DeclaredAndDynamicProperties)
{
    QObject Obj;
    Obj.setObjectName("lblName");
    Obj.setProperty("Tag", 99);
    Obj.setProperty("Caption", QString("Cap"));

    EXPECT_TRUE(HasPropByName(&Obj, "objectName"));
    EXPECT_TRUE(HasPropByName(&Obj, "Tag"));
    EXPECT_FALSE(HasPropByName(&Obj, "Nothing"));
    EXPECT_FALSE(HasPropByName(nullptr, "Tag"));

    QString Value = "stale";
    EXPECT_TRUE(GetStrPropByName(&Obj, "objectName", Value));
    EXPECT_EQ(Value, "lblName");
    EXPECT_TRUE(GetStrPropByName(&Obj, "Caption", Value));
    EXPECT_EQ(Value, "Cap");
    // Tag holds an int, so the read fails, and the next check shows it leaves Value empty rather
    // than keeping the earlier "Cap".
    EXPECT_FALSE(GetStrPropByName(&Obj, "Tag", Value));
    EXPECT_TRUE(Value.isEmpty());
    EXPECT_FALSE(GetStrPropByName(&Obj, "Nothing", Value));

    SetStrPropByName(&Obj, "Caption", "New");
    SetStrPropByName(&Obj, "Tag", "7"); // not a text: unchanged
    SetStrPropByName(&Obj, "Nothing", "x"); // absent: not created
    EXPECT_EQ(Obj.property("Caption").toString(), "New");
    EXPECT_EQ(Obj.property("Tag").toInt(), 99);
    EXPECT_FALSE(HasPropByName(&Obj, "Nothing"));
}

TEST(PropByName, ObjectPropertiesByClass)
{
    QObject Obj;
    QTimer Timer;
    Obj.setProperty("Action", QVariant::fromValue(&Timer));
    Obj.setProperty("Empty", QVariant::fromValue<QObject*>(nullptr));
    Obj.setProperty("Tag", 1);

    QObject* Found = nullptr;
    EXPECT_TRUE(GetObjectPropByName(&Obj, "Action", QTimer::staticMetaObject, Found));
    EXPECT_EQ(Found, &Timer);
    EXPECT_TRUE(GetObjectPropByName(&Obj, "Action", QObject::staticMetaObject, Found));
    EXPECT_EQ(Found, &Timer);
    // A QTimer is not a QThread: the call still succeeds because the property holds an object, but
    // it yields null.
    EXPECT_TRUE(GetObjectPropByName(&Obj, "Action", QThread::staticMetaObject, Found));
    EXPECT_EQ(Found, nullptr);
    EXPECT_TRUE(GetObjectPropByName(&Obj, "Empty", QObject::staticMetaObject, Found));
    EXPECT_EQ(Found, nullptr);
    // Found is set to a non-null value first, to show that a failed read of a non-object value
    // resets it.
    Found = &Obj;
    EXPECT_FALSE(GetObjectPropByName(&Obj, "Tag", QObject::staticMetaObject, Found));
    EXPECT_EQ(Found, nullptr);
    EXPECT_FALSE(GetObjectPropByName(&Obj, "Nothing", QObject::staticMetaObject, Found));
}

} // namespace
