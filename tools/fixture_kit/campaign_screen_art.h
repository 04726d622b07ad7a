// The campaign screen's art and tables: the world map's two backgrounds and palette file ("pelmar/res_gmap",
// "pelmar/res_gmap_map1", "pelmar/res_gmap_map2"), the three prologue pages' pictures ("quillsen/000".."00f"), the
// presentation tables of the markers, clouds, panel, launch presentation and map sprites, the mission tables
// (markers, names, briefing and terms rows) and the texts they name.
//
// The pictures are made to be told apart in a golden: the world is sea with a green continent on the left half and
// a brown one on the right; markers are coloured squares (a flag colour per frame), the tag a wide bar and the digits
// d + 1 stripes; the clouds are a pale band across the top; the panel a framed box. The launch's ring is a band with
// a red mark at its top, its flash band a pale bar; the rank icons' palette blinks in greens.
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kit {

class PresentationWriter;
class UiDataBuilder;

struct CampaignScreenArt {
    // Mission m's name, its briefing rows' texts (rows 3m .. 3m + 2), its terms and the prologue pages.
    static constexpr uint32_t kMissionNameText = 0x21000010;
    static constexpr uint32_t kBriefingText = 0x21000040;
    static constexpr uint32_t kTermsText = 0x210000C0;
    static constexpr uint32_t kPrologueText = 0x21000000;
    // The playable missions 0..9 (maps 224..233) open player 1's CO slot (the header byte of an open slot) and
    // offer COs m + 1 and m + 11 for it; armies 2..4 command COs 21..23 without partners.
    static constexpr uint32_t kPlayableMissions = 10;
    static constexpr uint8_t kOpenSlot = 28;
    // Mission 10 (map 234) fixes every army's CO: army 0's byte is CO 1 with bit 7 set (a byte that names no CO),
    // armies 1..3 command COs 21..23, and no army has a partner.
    static constexpr uint32_t kNoCoMission = 10;
    static constexpr uint8_t kNoCoBit = 0x80;
    static constexpr uint8_t kNoCoByte = kNoCoBit | 1;
    // Briefing rows per mission: mission 1 has three (its second row pauses), the others two. Mission 3's second row
    // ends with a control code and its argument (code 11, speed 2 again), which stops a skip as a pause does.
    static constexpr uint32_t kCodeEndMission = 3;
    static uint32_t briefing_rows(uint32_t mission);
    // The song of mission m's briefing row r.
    static int32_t briefing_song(uint32_t mission, uint32_t row);
    // The marker of mission m in world pixels.
    static int32_t marker_x(uint32_t mission);
    static int32_t marker_y(uint32_t mission);
};

void put_campaign_screen_art(PresentationWriter& presentation);
// Writes the `campaign_header_cos` byte of a mission (0..27), army (0..3, players 1..4) and slot (0 the CO, 1 the
// partner): any byte, 28 for an open slot, a CO id with bit 7 set for a byte that names no CO.
void put_campaign_header_co(
    PresentationWriter& presentation, uint32_t mission, uint32_t army, uint32_t partner, uint8_t co);
void put_campaign_screen_texts(UiDataBuilder& ui);
std::vector<std::pair<std::string, Bytes>> campaign_screen_files();

} // namespace kit
