// The factory builds every type string of the kind table: the class the
// table names, reporting the table's kind id. An empty type is a plain
// object; a type not in the table, even by case or a space, builds nothing.
#include "scene/Object.h"
#include "scene/SceneFactories.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace {

std::string ClassName(const TObject& object)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : typeid(object).name();
    std::free(name);
    return text;
}

TEST(ObjectFactory, BuildsEveryTypeOfTheTable)
{
    TObjectFactory factory;
    for (const TObjectKindRow& row : ObjectKindTable()) {
        std::unique_ptr<TObject> object(factory.MakeObject(row.type));
        if (!object) {
            ADD_FAILURE() << "no class for \"" << row.type << "\"";
            continue;
        }
        EXPECT_EQ(ClassName(*object), row.className) << row.type;
        EXPECT_EQ(object->GetKind(), row.kind) << row.type;
    }
}

TEST(ObjectFactory, EmptyAndUnknownTypes)
{
    TObjectFactory factory;
    std::unique_ptr<TObject> plain(factory.MakeObject(""));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ClassName(*plain), "TObject");
    EXPECT_EQ(plain->GetKind(), 0);
    for (const char* type : {"Transp", "transp ", " transp", "TRANSP", "unknown", "text"})
        EXPECT_EQ(std::unique_ptr<TObject>(factory.MakeObject(type)), nullptr) << '"' << type << '"';
}

} // namespace
