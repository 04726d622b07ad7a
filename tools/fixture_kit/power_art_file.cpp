/*
 * Fills the power panel records of a presentation writer by drawing the art into this process's
 * own tables and then copying those tables out by record name.
 */
#include "tools/fixture_kit/power_art_file.h"

#include "game/shell/data/native_presentation_tables.h"
#include "tools/fixture_kit/power_art.h"

namespace kit {

void put_power_art(PresentationWriter& writer)
{
    // Must come before the copy, which reads the live tables: without it the records would get
    // whatever those tables held. The call changes process-wide tables as well as the writer.
    PowerArt::bind();
    const PresentationTable tables[] = {
        { "power_tiles", power_tiles, sizeof(power_tiles) },
        { "power_palettes", power_palettes, sizeof(power_palettes) },
        { "power_frame", power_frame, sizeof(power_frame) },
        { "power_frame_right", power_frame_right, sizeof(power_frame_right) },
        { "power_face_right_oam", power_face_right_oam, sizeof(power_face_right_oam) },
        { "power_money_oam", power_money_oam, sizeof(power_money_oam) },
        { "power_face_oam", power_face_oam, sizeof(power_face_oam) },
        { "power_star_oam", power_star_oam, sizeof(power_star_oam) },
        { "power_super_oam", power_super_oam, sizeof(power_super_oam) },
        { "power_active_oam", power_active_oam, sizeof(power_active_oam) },
        { "power_super_active_oam", power_super_active_oam, sizeof(power_super_active_oam) },
        { "power_tag_oam", power_tag_oam, sizeof(power_tag_oam) },
        { "power_bounce", power_bounce, sizeof(power_bounce) },
        { "power_ready_colours", power_ready_colours, sizeof(power_ready_colours) },
        { "power_idle_colours", power_idle_colours, sizeof(power_idle_colours) },
        { "port_co_faces", port_co_faces, sizeof(port_co_faces) },
        { "port_co_palettes", port_co_palettes, sizeof(port_co_palettes) },
        { "upper_digits", upper_digits, sizeof(upper_digits) },
        { "upper_digit_palette", upper_digit_palette, sizeof(upper_digit_palette) },
    };
    // A record keeps its own size: a 64-byte table copied into a 100-byte record replaces the
    // first 64 bytes and leaves the other 36 as the writer had them.
    put_presentation_tables(writer, tables);
    // The upper-screen CO panel's sprite lists keep the writer's own (one sprite of tile 0 each).
}

} // namespace kit
