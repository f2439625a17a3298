/*
 * Pins down how events reach their listeners: the order of calls, changes to the list during a
 * dispatch, what makes two listeners equal, and how payloads travel. The order tests use Bus,
 * whose listeners write their names to a journal that is then compared with the expected names.
 * Identity is tested with methods and free functions as well as bound lambdas, and the case of a
 * destroyed owner runs on the services fixture with the dispatcher from Core::Reg. The last tests
 * cover the event's payload and the tuple that carries several values in one event.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/Events/AppEvent.h"
#include "Core/Events/EventDispatcher.h"
#include "Core/Events/EventDispatcherExtension.h"
#include "Core/MultiValue.h"
#include "Core/Reg.h"
#include "ServicesTestSupport.h"

using Core::Events::AppEvent;
using Core::Events::AppEventType;
using Core::Events::EventDispatcher;
using Core::Events::EventListener;

namespace {

constexpr AppEventType TYPE = AppEventType::MATCH_WRONG;
// The tests need it to differ from TYPE; which event it is does not matter.
constexpr auto OTHER_TYPE = static_cast<AppEventType>(1);

// Named listeners on one dispatcher, each writing its name to a journal and then doing its part.
struct Bus {
    EventDispatcher dispatcher;
    std::vector<std::string> journal;
    // Gives each name a lasting number which, together with the address of the Bus, identifies its
    // listener.
    std::map<std::string, int> keys;
    int depth = 0;

    EventListener Named(const std::string& name, std::function<void(AppEvent&)> action = nullptr) {
        // emplace leaves an existing entry alone, so a known name gets its first key back. With
        // "a" as 1 and "b" as 2, asking for "a" again offers 3 but returns 1. Keys stay unique
        // because names are not erased.
        const int key = keys.emplace(name, static_cast<int>(keys.size()) + 1).first->second;
        // The listener keeps a pointer to this Bus, so the Bus must stay at its address while
        // listeners are registered.
        return EventListener::Bind(this, key, [this, name, action](AppEvent& evt) {
            // Written before the action runs, so a nested dispatch shows up after the listener
            // that began it, and a listener that throws is still recorded.
            journal.push_back(name);
            if (action) action(evt);
        });
    }
    void Add(const std::string& name, int priority, std::function<void(AppEvent&)> action = nullptr) {
        dispatcher.AddEventListener(TYPE, Named(name, std::move(action)), priority);
    }
    // Builds a new listener without an action. It still matches the registered one, because owner
    // and key decide equality and the callable does not.
    void Remove(const std::string& name) { dispatcher.RemoveEventListener(TYPE, Named(name)); }
    std::vector<std::string> Dispatch() {
        // The nested dispatches below call the dispatcher directly, not this method, so they add
        // to the outer journal instead of wiping it.
        journal.clear();
        AppEvent evt(TYPE);
        dispatcher.DispatchEvent(evt);
        return journal;
    }
    // Runs action on the outermost call only, so a nested dispatch does not nest again.
    std::function<void(AppEvent&)> Outermost(std::function<void()> action) {
        return [this, action](AppEvent&) {
            // depth is 1 while the action runs, so the same listener, reached again by the nested
            // dispatch, returns here.
            if (depth > 0) return;
            ++depth;
            action();
            --depth;
        };
    }
};

using Strings = std::vector<std::string>;

// One scenario: setUp registers listeners on a new Bus, which is then dispatched twice without
// another setUp. The second dispatch shows what the first left behind, such as a listener that has
// gone.
struct DispatchCase {
    const char* name;
    std::function<void(Bus&)> setUp;
    Strings first;   // calls of the first dispatch
    Strings second;  // calls of a second dispatch afterwards
};

}  // namespace

TEST(EventDispatcher, OrderAndReentrancy) {
    const std::vector<DispatchCase> cases = {
        {"priorities 0, 5, 5, 10: highest first, equal ones in registration order",
         [](Bus& b) {
             b.Add("p0", 0);
             b.Add("p5a", 5);
             b.Add("p5b", 5);
             b.Add("p10", 10);
         },
         {"p10", "p5a", "p5b", "p0"},
         {"p10", "p5a", "p5b", "p0"}},
        {"the same callback twice keeps its first priority",
         [](Bus& b) {
             b.Add("a", 0);
             b.Add("b", 5);
             // Must change nothing: had this priority counted, "a" would come before "b", and a
             // second entry would call it twice.
             b.Add("a", 10);
         },
         {"b", "a"},
         {"b", "a"}},
        {"stop propagation spares the lower priorities",
         [](Bus& b) {
             // The stop belongs to the event, not the dispatcher. Bus::Dispatch makes a new event
             // each time, so the second run starts afresh and stops at the same place.
             b.Add("stopper", 10, [](AppEvent& e) { e.StopPropagation(); });
             b.Add("low", 0);
         },
         {"stopper"},
         {"stopper"}},
        {"a listener removing itself does not skip the next one",
         [](Bus& b) {
             // The removal moves "next" into the place the dispatch is standing on, so a walk that
             // simply moved on by one would go straight to "last".
             b.Add("self", 10, [&b](AppEvent&) { b.Remove("self"); });
             b.Add("next", 5);
             b.Add("last", 0);
         },
         {"self", "next", "last"},
         {"next", "last"}},
        {"a listener added mid-dispatch runs from the next dispatch on",
         [](Bus& b) {
             // The new listener goes in ahead of the running one and pushes it down a place, so a
             // walk over the changed list would call "adder" twice. On the second dispatch the
             // same addition is a repeat and has no effect.
             b.Add("adder", 10, [&b](AppEvent&) { b.Add("newHigh", 20); });
             b.Add("old", 0);
         },
         {"adder", "old"},
         {"newHigh", "adder", "old"}},
        {"after an addition (a snapshot), removing an earlier-called listener skips no one",
         [](Bus& b) {
             b.Add("early", 10);
             b.Add("mover", 5, [&b](AppEvent&) {
                 // The addition has to come before the removal, so that the removal happens while
                 // the dispatch is on a snapshot. Moving the position back, as a live list needs,
                 // would call "mover" again here.
                 b.Add("added", 1);
                 b.Remove("early");
             });
             b.Add("late", 0);
         },
         {"early", "mover", "late"},
         {"mover", "added", "late"}},
        {"a removed listener not yet called is not called",
         [](Bus& b) {
             // Nothing is added here, so the removal hits the list being walked; the next row
             // covers the same removal on a snapshot.
             b.Add("remover", 10, [&b](AppEvent&) { b.Remove("victim"); });
             b.Add("middle", 5);
             b.Add("victim", 0);
         },
         {"remover", "middle"},
         {"remover", "middle"}},
        {"on a snapshot, a removed listener not yet called is not called",
         [](Bus& b) {
             b.Add("remover", 10, [&b](AppEvent&) {
                 // Forces the snapshot, which still contains "victim", so being in the snapshot is
                 // not enough to be called. Priority -1 puts the new listener behind "middle" in
                 // the second dispatch.
                 b.Add("added", -1);
                 b.Remove("victim");
             });
             b.Add("middle", 5);
             b.Add("victim", 0);
         },
         {"remover", "middle"},
         {"remover", "middle", "added"}},
        {"a nested dispatch walks the whole list, then the outer one goes on",
         [](Bus& b) {
             // The inner dispatch calls "nester" again, which returns at once, and then "other".
             // After that the outer dispatch goes on to its own call of "other", so each name
             // appears twice.
             b.Add("nester", 10, b.Outermost([&b] {
                 AppEvent nested(TYPE);
                 b.dispatcher.DispatchEvent(nested);
             }));
             b.Add("other", 0);
         },
         {"nester", "nester", "other", "other"},
         {"nester", "nester", "other", "other"}},
        {"a removal inside a nested dispatch keeps the outer one in step",
         [](Bus& b) {
             b.Add("nester", 10, b.Outermost([&b] {
                 AppEvent nested(TYPE);
                 b.dispatcher.DispatchEvent(nested);
             }));
             // Leaves during the inner walk, while the outer one still stands on "nester". "last"
             // moves up into the free place and the outer walk must find it there, so "last" is
             // called once by each walk.
             b.Add("quitter", 5, [&b](AppEvent&) { b.Remove("quitter"); });
             b.Add("last", 0);
         },
         {"nester", "nester", "quitter", "last", "last"},
         {"nester", "nester", "last", "last"}},
        {"removing every listener of the type ends the dispatch",
         [](Bus& b) {
             // A null listener stands for all listeners of the type, and here "after" is no longer
             // called.
             b.Add("clearer", 10, [&b](AppEvent&) { b.dispatcher.RemoveEventListener(TYPE, nullptr); });
             b.Add("after", 0);
         },
         {"clearer"},
         {}},
        {"removing everything lets the running dispatch finish its list",
         [](Bus& b) {
             // Differs from the row above: clearing the whole dispatcher does not cut the running
             // dispatch short, so "after" still gets its call and only the second dispatch is
             // empty.
             b.Add("clearer", 10, [&b](AppEvent&) { b.dispatcher.RemoveAllEventListeners(); });
             b.Add("after", 0);
         },
         {"clearer", "after"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bus bus;
        c.setUp(bus);
        EXPECT_EQ(bus.Dispatch(), c.first);
        EXPECT_EQ(bus.Dispatch(), c.second);
    }
}

TEST(EventDispatcher, LastRemovalForgetsTheTypeAndANewRegistrationStartsAfresh) {
    Bus bus;
    bus.Add("a", 0);
    // Goes through Named, since Bus::Add registers for TYPE only.
    bus.dispatcher.AddEventListener(OTHER_TYPE, bus.Named("b"), 0);
    bus.Remove("a");
    EXPECT_FALSE(bus.dispatcher.HasListener(TYPE));
    EXPECT_TRUE(bus.dispatcher.HasListener(OTHER_TYPE));
    bus.dispatcher.RemoveEventListener(OTHER_TYPE, bus.Named("b"));
    EXPECT_FALSE(bus.dispatcher.HasListener(OTHER_TYPE));

    // The type was dropped with its last listener and must accept new ones; a leftover "a" would
    // appear in the journal.
    bus.Add("c", 0);
    EXPECT_TRUE(bus.dispatcher.HasListener(TYPE));
    EXPECT_EQ(bus.Dispatch(), Strings{"c"});
}

TEST(EventDispatcher, MisuseDoesNothing) {
    Bus bus;
    // An empty listener is not stored, so the type does not count as having one.
    bus.dispatcher.AddEventListener(TYPE, EventListener(), 0);
    EXPECT_FALSE(bus.dispatcher.HasListener(TYPE));
    // Named hands out a key for the unknown name, so this is a complete listener that simply
    // matches nothing.
    bus.Remove("never added");
    bus.dispatcher.RemoveEventListener(TYPE, nullptr);
    bus.dispatcher.DispatchEvent(nullptr);
    EXPECT_TRUE(bus.Dispatch().empty());
    bus.Add("a", 0);
    // The same with another listener present, which must not be removed in its place.
    bus.Remove("never added");
    EXPECT_EQ(bus.Dispatch(), Strings{"a"});
}

TEST(EventDispatcher, StoppedEventDispatchedAgainStopsAfterItsFirstListener) {
    Bus bus;
    bus.Add("first", 10);
    bus.Add("stopper", 5, [](AppEvent& e) { e.StopPropagation(); });
    bus.Add("last", 0);
    // One event serves both dispatches, unlike in Bus::Dispatch, so its stop flag is still set the
    // second time.
    AppEvent evt(TYPE);
    bus.dispatcher.DispatchEvent(evt);
    EXPECT_EQ(bus.journal, (Strings{"first", "stopper"}));
    bus.journal.clear();
    // "first" is called although the event is already stopped: the flag takes effect after a
    // listener has run, not before the first call.
    bus.dispatcher.DispatchEvent(evt);
    EXPECT_EQ(bus.journal, Strings{"first"});
}

TEST(EventDispatcher, ThrowingListenerEndsOnlyThatDispatch) {
    Bus bus;
    bool fail = true;
    // Captured by reference, so the same registered listener can throw once and later return
    // normally.
    bus.Add("thrower", 10, [&](AppEvent&) {
        if (fail) throw std::runtime_error("listener failed");
    });
    bus.Add("after", 0);
    EXPECT_THROW(bus.Dispatch(), std::runtime_error);
    EXPECT_EQ(bus.journal, Strings{"thrower"});
    fail = false;
    // The exception left the dispatcher in the middle of its walk; nothing of that walk may affect
    // this one.
    EXPECT_EQ(bus.Dispatch(), (Strings{"thrower", "after"}));
}

TEST(EventDispatcher, TargetIsTheDispatcherOnlyWhenItHasOne) {
    EventDispatcher outer;
    // The constructor argument only switches the behaviour on: events get withTarget itself as
    // their target, not outer.
    EventDispatcher withTarget(&outer);
    EventDispatcher plain;
    // Starts as non-null, so the nullptr expected from plain proves that its listener ran.
    Core::Events::IEventDispatcher* seen = &outer;
    const auto record = EventListener::Bind(&seen, 1, [&](AppEvent& e) { seen = e.Target; });
    withTarget.AddEventListener(TYPE, record, 0);
    plain.AddEventListener(TYPE, record, 0);

    AppEvent a(TYPE);
    withTarget.DispatchEvent(a);
    EXPECT_EQ(seen, &withTarget);
    AppEvent b(TYPE);
    plain.DispatchEvent(b);
    EXPECT_EQ(seen, nullptr);
    AppEvent c(TYPE);
    // A target that is already set is kept.
    c.Target = &outer;
    withTarget.DispatchEvent(c);
    EXPECT_EQ(seen, &outer);
}

namespace {
// Two methods of the same signature, so only the method pointer can tell their listeners apart.
struct Counter {
    int hits = 0;
    void Hit(AppEvent&) { ++hits; }
    void Other(AppEvent&) {}
};
void FreeListener(AppEvent&) {}
void OtherFreeListener(AppEvent&) {}

// An owner that the engine can destroy while its listener is still registered.
class CountingComponent : public engine::Component {
  public:
    int hits = 0;
    void OnMatchWrong(AppEvent&) { ++hits; }
};
}  // namespace

TEST(EventListener, SameObjectAndMethodMeanTheSameListener) {
    Counter a, b;
    // The operands are separate temporaries, so equality has to come from the object and the
    // method they hold.
    EXPECT_TRUE(EventListener(&a, &Counter::Hit) == EventListener(&a, &Counter::Hit));
    EXPECT_FALSE(EventListener(&a, &Counter::Hit) == EventListener(&b, &Counter::Hit));
    EXPECT_FALSE(EventListener(&a, &Counter::Hit) == EventListener(&a, &Counter::Other));
    EXPECT_TRUE(EventListener(&FreeListener) == EventListener(&FreeListener));
    EXPECT_FALSE(EventListener(&FreeListener) == EventListener(&OtherFreeListener));
    EXPECT_FALSE(EventListener::Bind(&a, 1, [](AppEvent&) {}) ==
                 EventListener::Bind(&a, 2, [](AppEvent&) {}));

    EventDispatcher d;
    d.AddEventListener(TYPE, EventListener(&a, &Counter::Hit), 0);
    // Ignored as a repeat despite its other priority, which is why a.hits is 1 and not 2.
    d.AddEventListener(TYPE, EventListener(&a, &Counter::Hit), 3);
    d.AddEventListener(TYPE, EventListener(&b, &Counter::Hit), 0);
    AppEvent evt(TYPE);
    d.DispatchEvent(evt);
    EXPECT_EQ(a.hits, 1);
    EXPECT_EQ(b.hits, 1);
    d.RemoveEventListener(TYPE, EventListener(&a, &Counter::Hit));
    // The same event can be sent again because no listener here stops it.
    d.DispatchEvent(evt);
    EXPECT_EQ(a.hits, 1);
    EXPECT_EQ(b.hits, 2);
}

using EventListenerOwnerTest = servicestest::ServicesTest;

TEST_F(EventListenerOwnerTest, ListenerOfADestroyedComponentIsSkipped) {
    auto* gone = E().CreateNode("gone")->AddComponent<CountingComponent>();
    auto* kept = E().CreateNode("kept")->AddComponent<CountingComponent>();
    auto& bus = Core::Reg::EventDispatcher();
    // The higher priority makes the dispatch meet the destroyed owner first, so "kept" is reached
    // only if that listener is passed over and the walk goes on.
    bus.AddEventListener(TYPE, EventListener(gone, &CountingComponent::OnMatchWrong), 5);
    bus.AddEventListener(TYPE, EventListener(kept, &CountingComponent::OnMatchWrong), 0);
    // The listener is deliberately not removed. The component must not be read after this line, so
    // only kept->hits is checked.
    E().DestroyImmediate(gone->node);
    Core::Events::EventDispatcherExtension::DispatchEvent(bus, TYPE);
    EXPECT_EQ(kept->hits, 1);
}

TEST(AppEvent, PayloadAndClone) {
    AppEvent empty(TYPE);
    // No payload gives nullopt, while a payload of another type throws, as the string request
    // below shows.
    EXPECT_EQ(empty.GetValue<int>(), std::nullopt);
    AppEvent five = AppEvent::Create(TYPE, 5);
    EXPECT_EQ(five.GetValue<int>(), 5);
    EXPECT_THROW(five.GetValue<std::string>(), std::bad_any_cast);

    // Value, stop flag and target are all set before cloning, so the checks show that the clone
    // takes over the type and none of these three.
    five.StopPropagation();
    EventDispatcher dispatcher;
    five.Target = &dispatcher;
    const auto clone = five.Clone();
    EXPECT_EQ(clone->Type(), TYPE);
    EXPECT_FALSE(clone->value.has_value());
    EXPECT_FALSE(clone->IsCancelNow);
    EXPECT_EQ(clone->Target, nullptr);
}

TEST(MultiValue, ValuesByNameAndByIndex) {
    const auto pair = Core::MultiValue<>::Create(1, "text");
    // The named accessors count from 1 and the index from 0, so v2() and pair[1] are the same
    // value. The literal is kept as a std::string, which the any_cast confirms.
    EXPECT_EQ(pair.v1(), 1);
    EXPECT_EQ(pair.v2(), "text");
    EXPECT_EQ(std::any_cast<int>(pair[0]), 1);
    EXPECT_EQ(std::any_cast<std::string>(pair[1]), "text");
    // The index equal to the size and the one below zero are both refused.
    EXPECT_THROW(pair[2], std::out_of_range);
    EXPECT_THROW(pair[-1], std::out_of_range);

    const auto one = Core::MultiValue<>::Create(2.5);
    EXPECT_EQ(one.v(), 2.5);
    EXPECT_THROW(one[1], std::out_of_range);

    const auto five = Core::MultiValue<>::Create(1, 2, 3, 4, std::string("five"));
    EXPECT_EQ(five.v5(), "five");
    EXPECT_EQ(std::any_cast<int>(five[3]), 4);
    EXPECT_THROW(five[5], std::out_of_range);
}

TEST(EventDispatcherExtension, SeveralValuesTravelAsOneTuple) {
    EventDispatcher d;
    std::any received;
    // Copies the payload out, because the extension builds the event itself and the test has no
    // other access to it.
    d.AddEventListener(TYPE, EventListener::Bind(&received, 1, [&](AppEvent& e) { received = e.value; }), 0);
    Core::Events::EventDispatcherExtension::DispatchEvent(d, TYPE, 7, "row", 2.0f);
    // The pointer form of any_cast gives nullptr on a mismatch instead of throwing. The type must
    // match exactly, so "row" has to have become a std::string.
    const auto* tuple = std::any_cast<Core::MultiValue<int, std::string, float>>(&received);
    ASSERT_NE(tuple, nullptr);
    EXPECT_EQ(tuple->v1(), 7);
    EXPECT_EQ(tuple->v2(), "row");
    EXPECT_EQ(tuple->v3(), 2.0f);

    // A single value travels as it is, not wrapped in a tuple of one. With no values the payload
    // is empty, and it replaces the 9 received before.
    Core::Events::EventDispatcherExtension::DispatchEvent(d, TYPE, 9);
    EXPECT_EQ(std::any_cast<int>(received), 9);
    Core::Events::EventDispatcherExtension::DispatchEvent(d, TYPE);
    EXPECT_FALSE(received.has_value());
}
