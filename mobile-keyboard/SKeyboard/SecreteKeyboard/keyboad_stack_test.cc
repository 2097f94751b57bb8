/*
 * Checks that popping a pad takes its earlier copies along, and how the stack behaves when its
 * count and its container disagree.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/keyboad_stack.h"

#include <memory>
#include <vector>

#include "gtest/gtest.h"

namespace tastra {
namespace {

using Pad = KeyboadStack::Pad;

Pad MakePad() { return std::make_shared<IKeyboardView>(uikit::CGRectMake(0, 0, 320, 216)); }

TEST(KeyboadStackTest, PopTakesEveryCopyOfTheTopPad) {
  const Pad letters = MakePad(), digits = MakePad();
  KeyboadStack stack;
  EXPECT_EQ(stack.topObject(), nullptr);
  for (const Pad& pad : {letters, digits, letters, digits, letters}) stack.push(pad);
  EXPECT_EQ(stack.count(), 5);
  EXPECT_EQ(stack.topObject(), letters);

  EXPECT_EQ(stack.pop(), letters);
  // All three letters are gone and the digits keep their order. The next pop takes both, so five
  // pushes are undone by two pops.
  EXPECT_EQ(stack.container(), (std::vector<Pad>{digits, digits}));
  EXPECT_EQ(stack.count(), 2);
  EXPECT_EQ(stack.pop(), digits);
  EXPECT_EQ(stack.count(), 0);
  EXPECT_EQ(stack.pop(), nullptr) << "an empty stack gives none";
  EXPECT_EQ(stack.count(), 0);
}

TEST(KeyboadStackTest, ACountOfZeroPopsNothing) {
  const Pad pad = MakePad();
  KeyboadStack stack;
  stack.push(pad);
  // Changes the number alone. Pop looks at the count first and gives none, while topObject looks
  // only at the container and still finds the pad.
  stack.setCount(0);
  EXPECT_EQ(stack.pop(), nullptr);
  EXPECT_EQ(stack.container().size(), 1u) << "nothing removed";
  EXPECT_EQ(stack.topObject(), pad);
}

TEST(KeyboadStackTest, FlushEmptiesTheStack) {
  KeyboadStack stack;
  stack.push(MakePad());
  stack.push(MakePad());
  stack.flush();
  EXPECT_EQ(stack.count(), 0);
  EXPECT_TRUE(stack.container().empty());
  EXPECT_EQ(stack.topObject(), nullptr);
}

}  // namespace
}  // namespace tastra
