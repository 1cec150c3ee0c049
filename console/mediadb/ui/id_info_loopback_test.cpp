// The ID information dialog against the video-server simulator over loopback: it asks for the
// ID, the ID flows fill it, the operator edits and confirms, and the server holds the new texts.

#include <gtest/gtest.h>

#include <QTest>

#include "console/foundation/users.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/id_dialog_test_support.h"
#include "console/mediadb/ui/id_dialog_effects.h"
#include "console/mediadb/ui/id_info_dialog.h"
#include "console/mediadb/user_field_lists.h"
#include "console/serverlink/id_flows_test_support.h"

namespace mediadb {
namespace {

// Joins the link, flows and simulator of the base fixture to the dialog's services. Requests
// travel to the simulator, and the answers come back through the flows and `dialogs_effects_` into
// the dialog made by Open.
class IdInfoLoopbackTest : public serverlink::IdFlowsTest {
 protected:
  IdInfoLoopbackTest()
      : store_(clock_),
        categories_(store_),
        commands_(link_),
        services_{
            settings_,
            users_,
            messages_,
            dialogs_,
            commands_,
            clock_,
            [this] { return Modes(); },
            flows_.state(),
            handlers_.add_id(),
            [this](int slot) -> serverlink::ClipInfoRecord& { return link_.LoadedClipInfo(slot); },
            [this] { return link_.CurrentChannel(); },
            {},
            {}} {
    // User 1 is logged in as ANNA, the same name that the script gives as the clip's owner.
    users_.slot[1].name = QStringLiteral("ANNA");
    users_.slot[1].privilege = 1;
    users_.logged_in_user = 1;
    store_.Allocate(10);
  }

  void SetUp() override {
    IdFlowsTest::SetUp();
    flows_.SetEffects(&dialogs_effects_);
  }

  // Reads the modes anew at each call, so a server ID length set at the start of a test is already
  // in force when Open builds the dialog.
  IdModes Modes() const {
    IdModes m;
    m.long_id = handlers_.LongIdMode();
    m.extended = handlers_.LongTextMode();
    m.unicode = link_.UnicodeMode();
    m.server_id_length = handlers_.ServerIdLength();
    m.description_length = handlers_.DescriptionMaxLength();
    m.agency_length = handlers_.AgencyMaxLength();
    return m;
  }

  // The constructor sends the request, so `id_info` must be set before Flush, or the answers would
  // find no dialog to fill. The dialog has no parent; a test has to close or delete it.
  IdInfoDialog* Open() {
    auto* dialog =
        new IdInfoDialog(services_, {settings_, categories_, lists_, Modes()},
                         QStringLiteral("NEWS1"), QStringLiteral("Evening news"), false, {});
    dialogs_effects_.id_info = dialog;
    dialog->show();
    Flush();
    return dialog;
  }

  foundation::UserTable users_;
  test_support::WaitingDialogs dialogs_;
  CatalogueStore store_;
  CatalogueCategories categories_;
  UserFieldValueLists lists_;
  LinkIdCommandPort commands_;
  // Declared after the members it is built from, because members are initialized in the order of
  // declaration.
  IdDialogServices services_;
  IdDialogEffects dialogs_effects_;
};

TEST_F(IdInfoLoopbackTest, OpensFilledAndWritesTheEditedFieldsBack) {
  ServerIdLength(40);
  // Field 12 appears as the description, 13 as the agency, 14 as user field 1 and 7 as the owner.
  // User field 2, which is field 15, is left out and starts empty.
  Script(
      "clip NEWS1 250 10:00:00:00 2 3\n"
      "longid NEWS1 Evening news\n"
      "field NEWS1 7 ANNA\n"
      "field NEWS1 12 Fire at the docks\n"
      "field NEWS1 13 WIRE\n"
      "field NEWS1 14 north\n");

  // The guarded pointer lets the test see that the dialog has been destroyed after OK.
  QPointer<IdInfoDialog> dialog(Open());
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->ready());
  EXPECT_EQ(dialog->editors()->txtDESC->text(), QStringLiteral("Fire at the docks"));
  EXPECT_EQ(dialog->editors()->cmbAG->currentText(), QStringLiteral("WIRE"));
  EXPECT_EQ(dialog->editors()->cmbField[1]->currentText(), QStringLiteral("north"));
  EXPECT_EQ(dialog->lblOWNER->text(), QStringLiteral("ANNA"));
  EXPECT_EQ(dialog->lblSOM->text(), QStringLiteral("10:00:00;00"));
  // The clip's 250 frames come out as ten seconds, which is 25 frames to the second.
  EXPECT_EQ(dialog->lblDUR->text(), QStringLiteral("00:00:10;00"));

  dialog->editors()->txtDESC->setText(QStringLiteral("Fire at the north docks"));
  dialog->editors()->cmbField[2]->setEditText(QStringLiteral("east"));
  Received();
  QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
  Flush();
  // Closing destroys the dialog through the event loop, so the test waits up to a second for the
  // pointer to turn null.
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 1000));
  const testing_peers::VideoServerSim::Clip* clip = sim_.FindClip("NEWS1");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->fields.at(12), QByteArray("Fire at the north docks"));
  EXPECT_EQ(clip->fields.at(15), QByteArray("east"));
  EXPECT_EQ(clip->fields.at(13), QByteArray("WIRE"));  // unchanged, not written
  // Two edits give exactly two writes, fields 12 and 15; a third would mean that an unchanged
  // field was sent as well.
  EXPECT_EQ(sim_.writes().size(), 2u);

  // Opened again, it shows what the server now holds.
  QPointer<IdInfoDialog> again(Open());
  EXPECT_EQ(again->editors()->txtDESC->text(), QStringLiteral("Fire at the north docks"));
  EXPECT_EQ(again->editors()->cmbField[2]->currentText(), QStringLiteral("east"));
  // This dialog is never confirmed, so nothing closes it and the test deletes it by hand.
  delete again.data();
}

}  // namespace
}  // namespace mediadb
