// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScannerFixture.h"

#include "addondb/Activation.h"
#include "addondb/InactiveName.h"
#include "platform/FileSystem.h"

#include "support/CrcForge.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace garrison;
using test::crcOf;

namespace {

// Each test gets a new fixture, so the database, the game folder and the file, scan and node
// helpers start empty, and activation is bound to that fresh database.
class ActivationTest : public ::testing::Test, public test::ScannerFixture {
protected:
    // Bases are built before members, so the ScannerFixture's database already exists when
    // activation takes it here.
    Activation activation{database};
    // The file nodes named name in folder, in child order.
    std::vector<FileNode *> versions(const std::string &folder, const std::string &name)
    {
        std::vector<FileNode *> found;
        // Several children can share a name() when an inactive copy sits beside the active one
        // under a different disk name, as the version test below relies on.
        for (const auto &child : node(folder)->children) {
            if (child->name() == name)
                found.push_back(child.get());
        }
        return found;
    }
};

TEST_F(ActivationTest, DeactivateAndActivateRename)
{
    file("addons/x.pbo", "A");
    // The scan takes this .pbx as the inactive form of y.pbo: it is later looked up as
    // addons\y.pbo, and activating it renames it to that name.
    file("addons/y.pbx", "Y");
    scan();
    FileNode &x = *node("addons\\x.pbo");
    // The node keeps x.pbo as its name(), but the file on disk is renamed to an inactive name made
    // from the name and its CRC.
    activation.deactivate(x);
    const std::string inactive = "x.pbo.d3d99e8b.aab"; // the CRC-32 of "A"
    EXPECT_EQ(x.status, NodeStatus::Inactive);
    EXPECT_EQ(x.diskName(), inactive);
    EXPECT_TRUE(pathExists(game / ("addons/" + inactive)));
    EXPECT_FALSE(pathExists(game / "addons/x.pbo"));
    activation.deactivate(x); // already off: nothing
    EXPECT_EQ(x.diskName(), inactive);
    activation.deactivate(*node("addons\\")); // folders never move
    EXPECT_TRUE(pathExists(game / "addons"));

    // Activation renames the inactive disk file back to the plain name, so both status and disk
    // agree again.
    activation.activate(x);
    EXPECT_EQ(x.status, NodeStatus::Present);
    EXPECT_TRUE(pathExists(game / "addons/x.pbo"));
    activation.activate(*node("addons\\y.pbo"));
    EXPECT_TRUE(pathExists(game / "addons/y.pbo"));
    EXPECT_FALSE(pathExists(game / "addons/y.pbx"));
}

TEST_F(ActivationTest, ActivatingOneVersionSwitchesOffTheOther)
{
    file("addons/x.pbo", "version A");
    file("addons/" + inactiveName("x.pbo", crcOf("version B")), "version B");
    scan();
    const auto both = versions("addons\\", "x.pbo");
    ASSERT_EQ(both.size(), 2u);
    // The order in which the scan added the two versions is not fixed here, so each one is picked
    // by its CRC rather than by its position.
    FileNode &a = *both[both[0]->crc == crcOf("version A") ? 0 : 1];
    FileNode &b = *both[both[0]->crc == crcOf("version A") ? 1 : 0];
    // Both versions want addons/x.pbo, so activating b also moves a to its own inactive name
    // rather than overwriting it.
    activation.activate(b);
    EXPECT_EQ(b.status, NodeStatus::Present);
    EXPECT_EQ(a.status, NodeStatus::Inactive);
    EXPECT_EQ(game.read("addons/x.pbo"), "version B");
    EXPECT_EQ(game.read("addons/" + inactiveName("x.pbo", crcOf("version A"))), "version A");
}

TEST_F(ActivationTest, AForeignFileBlocksAndNothingIsLost)
{
    file("addons/x.pbo", "ours");
    scan();
    FileNode &x = *node("addons\\x.pbo");
    // x must be inactive first, so that activate has a rename to attempt.
    activation.deactivate(x);
    // Spelt otherwise, it is the same name to the game.
    for (const char *foreign : {"x.pbo", "X.PBO"}) {
        // Written after the scan, so the database has no node for it.
        file(std::string("addons/") + foreign, "foreign, unknown to the database");
        // A new series: one reads each folder once, before this file came.
        Activation(database).activate(x);
        // Activation refuses instead of overwriting: x stays inactive, the foreign file keeps its
        // bytes, and ours is still under its inactive name.
        EXPECT_EQ(x.status, NodeStatus::Inactive) << foreign;
        EXPECT_EQ(game.read(std::string("addons/") + foreign), "foreign, unknown to the database") << foreign;
        EXPECT_EQ(game.read("addons/" + std::string(x.diskName())), "ours") << foreign;
        // With the upper-case spelling, no lower-case x.pbo may appear beside it either.
        EXPECT_FALSE(foreign == std::string("X.PBO") && pathExists(game / "addons/x.pbo")) << foreign;
        // Removed so the next spelling starts from the same state.
        std::filesystem::remove(game / (std::string("addons/") + foreign));
    }
}

TEST_F(ActivationTest, ForServerUsesTheLastListedModFirst)
{
    for (const auto *mod : {"moda", "modb"})
        file(std::string(mod) + "/addons/x.pbo", "X");
    scan();
    database.derive();
    // Both copies start inactive, so the outcome shows only what activateForServer chose.
    for (const auto *mod : {"moda\\addons\\x.pbo", "modb\\addons\\x.pbo"})
        activation.deactivate(*node(mod));

    OfferedList offered;
    OfferedPackage package;
    package.tree = FileNode::makeFolder({});
    auto addons = FileNode::makeFolder("addons\\");
    insertChild(*package.tree, addons);
    auto wanted = FileNode::makeFile("x.pbo", 1, crcOf("X"), 0);
    insertChild(*addons, wanted);
    package.files = {addons, wanted};
    offered.packages.push_back(package);

    // The list has spaces and a trailing separator. modb, listed last, gets the active copy and
    // moda's copy stays off.
    activation.activateForServer(" moda ; modb ;", false, offered);
    EXPECT_EQ(node("modb\\addons\\x.pbo")->status, NodeStatus::Present);
    EXPECT_EQ(node("moda\\addons\\x.pbo")->status, NodeStatus::Inactive);

    // With the switch set nothing is activated, but the deactivation list
    // still works, directly in a search folder and anywhere below its addons\.
    file("modb/addons/deep/y.pbo", "Y");
    file("y.pbo", "Y");
    scan();
    database.derive();
    // Each entry gives a name, a size and a CRC. Both y.pbo files match it, the one at the game
    // root and the one deep below modb\addons\.
    offered.deactivations = {{"y.pbo", 1, crcOf("Y")}};
    activation.activateForServer("modb", true, offered);
    EXPECT_EQ(node("modb\\addons\\deep\\y.pbo")->status, NodeStatus::Inactive);
    EXPECT_EQ(node("y.pbo")->status, NodeStatus::Inactive);
    // moda's copy is left as it was by the second call.
    EXPECT_EQ(node("moda\\addons\\x.pbo")->status, NodeStatus::Inactive);
}

} // namespace
