/*
 * Fills a registry of view classes and asks for objects back by name, checking through dynamic
 * casts that a name gives the class registered under it. The second test covers registrations that
 * must be refused.
 */
#include <gtest/gtest.h>

#include "platform/appkit/ClassRegistry.h"
#include "platform/appkit/View.h"
#include "platform/appkit/controls/TextField.h"

namespace {
class NamedView : public appkit::View {};
}  // namespace

TEST(RegistryTest, MakesRegisteredClassesByName) {
  appkit::ClassRegistry<appkit::View> registry;
  registry.registerClass<NamedView>("NamedView");
  registry.registerClass<appkit::TextField>("TextField");
  EXPECT_TRUE(registry.hasClass("NamedView"));
  EXPECT_NE(std::dynamic_pointer_cast<NamedView>(registry.makeInstance("NamedView")), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<appkit::TextField>(registry.makeInstance("TextField")),
            nullptr);
  // Each call makes a new object.
  EXPECT_NE(registry.makeInstance("NamedView"), registry.makeInstance("NamedView"));
  // An unknown name is an ordinary outcome answered with null, unlike a bad registration, which
  // throws.
  EXPECT_EQ(registry.makeInstance("Unknown"), nullptr);
  EXPECT_EQ(registry.classNames(), (std::vector<std::string>{"NamedView", "TextField"}));
}

TEST(RegistryTest, ANameRegisteredTwiceFailsLoudly) {
  appkit::ClassRegistry<appkit::View> registry;
  registry.registerClass<NamedView>("NamedView");
  EXPECT_THROW(registry.registerClass<appkit::TextField>("NamedView"), std::logic_error);
  // This overload takes a factory; the factory is usable, so the empty name alone must cause the
  // throw.
  EXPECT_THROW(registry.registerClass("", [] { return std::make_shared<NamedView>(); }),
               std::logic_error);
}
