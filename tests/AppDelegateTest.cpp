#include "AppDelegate.h"

#include <algorithm>

#include "SimFixture.h"
#include "platform/Defaults.h"

namespace {

using platform::Value;
using zonelet::kDidMigrateKey;
using zonelet::kLegacyDomain;
using zonelet::SpaceManager;

const std::string kMigratedTwo = "[Zonelet] migrated 2 settings from legacy domain";

// A preferences system whose former domain answers its key list as given, whatever is stored.
class KeyListOverride : public platform::Defaults {
public:
    KeyListOverride(platform::Defaults& inner, Value keys) : inner_(inner), keys_(std::move(keys)) {}
    Value keyList(std::string_view domain) const override {
        return domain == kLegacyDomain ? keys_ : inner_.keyList(domain);
    }
    Value appValue(std::string_view key, std::string_view domain) const override {
        return inner_.appValue(key, domain);
    }
    void setAppValue(std::string_view key, Value value, std::string_view domain) override {
        inner_.setAppValue(key, std::move(value), domain);
    }
    std::string programDomain() const override { return inner_.programDomain(); }

private:
    platform::Defaults& inner_;
    Value keys_;
};

class AppDelegateTest : public testing_support::SimTest {
protected:
    void legacy(std::string_view key, Value v) { world->defaults->setAppValue(key, std::move(v), kLegacyDomain); }
    Value own(std::string_view key) const { return world->defaults->object(key); }
    int migrationLines() const {
        auto lines = logLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](auto& l) {
            return l.find("settings from legacy domain") != std::string::npos;
        }));
    }
    void migrate() {
        context();
        zonelet::migrateLegacyDefaultsIfNeeded();
    }
    // The entry sequence and the launch, as the program's entry runs them.
    std::shared_ptr<zonelet::AppDelegate> launch() {
        context();
        auto entry = zonelet::runEntrySequence();
        if (entry.delegate) entry.delegate->applicationDidFinishLaunching();
        return entry.delegate;
    }
};

TEST_F(AppDelegateTest, FirstLaunchCopiesMissingKeysAndKeepsExistingOnes) {
    const Value blob(Value::Data{0, 1, 2, 255});
    legacy("A", blob);
    legacy("B", Value("former"));
    world->defaults->set("B", Value("current"));
    migrate();
    EXPECT_EQ(own("A"), blob) << "copied unchanged, kind and all";
    EXPECT_EQ(own("B"), Value("current"));
    EXPECT_EQ(own(kDidMigrateKey), Value(true));
    EXPECT_EQ(logLines(), std::vector<std::string>{kMigratedTwo}) << "skipped keys count too";
    EXPECT_EQ(world->defaults->appValue("A", kLegacyDomain), blob) << "the former domain stays as it was";
}

TEST_F(AppDelegateTest, EveryKeyIsCopiedWhateverItIs) {
    const Value nested(Value::Dictionary{{"u1", Value("Mail")}, {"n", Value(Value::Array{Value(1.5), Value(false)})}});
    legacy("SpaceNames", nested);
    legacy("SomethingNobodyKnows", Value(std::int64_t{-7}));
    migrate();
    EXPECT_EQ(own("SpaceNames"), nested);
    EXPECT_EQ(own("SomethingNobodyKnows"), Value(std::int64_t{-7}));
    EXPECT_EQ(logLines(), std::vector<std::string>{kMigratedTwo});
}

TEST_F(AppDelegateTest, SecondLaunchDoesNotReadTheFormerDomainAgain) {
    legacy("A", Value(1));
    legacy("B", Value(2));
    migrate();
    legacy("C", Value(3));
    resetContext();
    migrate();
    EXPECT_TRUE(own("C").isAbsent());
    EXPECT_EQ(migrationLines(), 1);
}

TEST_F(AppDelegateTest, NoFormerDomainLogsNothingAndStillSetsTheMarker) {
    migrate();
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(own(kDidMigrateKey), Value(true));
}

TEST_F(AppDelegateTest, AMarkerThatIsNotTrueDoesNotStopTheMigration) {
    for (auto marker : {Value(false), Value(1), Value("yes")}) {
        SCOPED_TRACE(marker.debugDescription());
        resetContext();
        world = std::make_unique<sim::World>();
        world->defaults->set(kDidMigrateKey, marker);
        legacy("A", Value(1));
        legacy("B", Value(2));
        migrate();
        EXPECT_EQ(own("A"), Value(1));
        EXPECT_EQ(own(kDidMigrateKey), Value(true));
        EXPECT_EQ(migrationLines(), 1);
    }
}

struct KeyListCase {
    const char* what;
    Value keys;
    std::vector<std::string> lines;
    bool copiesA;
};

TEST_F(AppDelegateTest, KeyListsThatAreNotTextsOrNameMissingValues) {
    const KeyListCase cases[] = {
        {"not an array", Value("A"), {}, false},
        {"an array with a number", Value(Value::Array{Value("A"), Value(5)}), {}, false},
        {"an empty list counts 0", Value(Value::Array{}), {"[Zonelet] migrated 0 settings from legacy domain"},
         false},
        {"a key without a value is skipped but counted", Value(Value::Array{Value("A"), Value("Ghost")}),
         {kMigratedTwo}, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetContext();
        world = std::make_unique<sim::World>();
        legacy("A", Value("a"));
        KeyListOverride defaults(*world->defaults, c.keys);
        auto services = world->services();
        services.defaults = &defaults;
        {
            zonelet::AppContext context(services);
            zonelet::migrateLegacyDefaultsIfNeeded();
        }
        EXPECT_EQ(logLines(), c.lines);
        EXPECT_EQ(own(kDidMigrateKey), Value(true));
        EXPECT_TRUE(own("Ghost").isAbsent());
        EXPECT_EQ(own("A"), c.copiesA ? Value("a") : Value());
    }
}

TEST_F(AppDelegateTest, TheEntryMakesAnAccessoryApplicationAfterMigrating) {
    legacy("A", Value(1));
    legacy("B", Value(2));
    auto delegate = launch();
    ASSERT_TRUE(delegate);
    EXPECT_EQ(world->application.activationPolicy(), platform::Application::ActivationPolicy::accessory);
    EXPECT_EQ(migrationLines(), 1);
}

TEST_F(AppDelegateTest, UntrustedLaunchRequestsThePromptOnceAndStillLoadsTheRegistry) {
    addDisplay(3);
    world->desktop.trusted = false;
    auto delegate = launch();
    EXPECT_EQ(world->desktop.trustPrompts, 1);
    EXPECT_EQ(SpaceManager::shared().spaces().size(), 3u);
    EXPECT_TRUE(delegate->observer);
}

TEST_F(AppDelegateTest, TrustedLaunchShowsNoPrompt) {
    addDisplay(2);
    launch();
    EXPECT_EQ(world->desktop.trustPrompts, 0);
}

TEST_F(AppDelegateTest, EveryActiveSpaceChangeReloadsTheRegistry) {
    addDisplay(2);
    addDisplay(1);
    auto delegate = launch();
    world->runFor(0);
    auto& m = SpaceManager::shared();
    for (auto index : {1, 2, 0}) {
        auto target = world->desktop.ordinaryDesktops()[static_cast<std::size_t>(index)].id;
        auto before = posted().size();
        world->desktop.makeCurrent(target);
        EXPECT_NE(m.activeSpaceID(), target) << "the workspace notification arrives on the main queue";
        world->runFor(0);
        EXPECT_EQ(m.activeSpaceID(), target);
        auto after = posted();
        EXPECT_EQ(std::count(after.begin() + static_cast<std::ptrdiff_t>(before), after.end(),
                             std::string(SpaceManager::activeChanged)),
                  1);
    }
}

TEST_F(AppDelegateTest, TheTourStartsOneAndAHalfSecondsAfterLaunchAndOnlyOnce) {
    addDisplay(3);
    world->runFor(2);  // launching finishes at t = 2
    context();
    std::vector<double> starts;
    auto watch = world->defaultCenter.addObserver(std::string(SpaceManager::tourWillStart),
                                                  [&] { starts.push_back(world->now()); });
    launch();
    world->runFor(60);
    EXPECT_EQ(starts, std::vector<double>{3.5});
}

}  // namespace
