// INTRO.EXE end to end on DOSBox-X, compiled to WebAssembly and run headless
// in node (the npm package `emulators`, installed by `npm ci` in tests/).
// AUTOEXEC runs SNAP.COM, the program, SNAP.COM again, a batch line that
// echoes EL0 when the exit status is 0, and SNAP.COM a third time; each SNAP
// records the return code, the cursor and the text screen. The printer is a
// file. Keys: PgDn, P, a search with Ctrl+C and Ctrl+Break in its field,
// Ctrl+C and Ctrl+Break on the page, Esc; no character call (a byte for the
// printer, the bell) comes after the breaks, where DOS would act on them
// while the program runs. Checked: the exit status, the DOS
// screen and cursor as they were, the printed bytes (the body without its
// codes, each LF followed by CR), and no break left for the shell: the batch
// line echoes EL0 whole, with no "^C" before it.
//
//   node test_dosbox_x.js INTRO.EXE SNAP.COM intro.img
//
// Every wait is for a condition (a frame, a change on the status row, a
// file) with a generous deadline.
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");

const DEADLINE_MS = 60000;
// The package's key codes.
const KEY = { ESC: 256, ENTER: 257, PAGE_DOWN: 267, PAUSE: 284, CTRL: 341, C: 67, P: 80, S: 83 };
const DOSBOX_CONF = `[dosbox]
machine=svga_s3
[cpu]
core=normal
cycles=fixed 20000
[parallel]
parallel1=file
[autoexec]
@echo off
mount c .
c:
SNAP BEFORE.BIN
INTRO.EXE
SNAP AFTER.BIN
IF NOT ERRORLEVEL 1 ECHO EL0
SNAP LAST.BIN
`;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function wait_for(what, done) {
    const end = Date.now() + DEADLINE_MS;
    while (!(await done())) {
        if (Date.now() > end) throw new Error("gave up waiting: " + what);
        await sleep(50);
    }
}

// What SNAP.COM wrote: return code, how the program ended, cursor position
// and shape, video segment, then the 4000 bytes of the text screen.
function snapshot(bytes) {
    assert.equal(bytes.length, 8 + 4000, "a SNAP file of 4008 bytes");
    const word = (at) => bytes[at] | (bytes[at + 1] << 8);
    const rows = [];
    for (let r = 0; r < 25; ++r) {
        let text = "";
        for (let c = 0; c < 80; ++c) text += String.fromCharCode(bytes[8 + 2 * (r * 80 + c)]);
        rows.push(text.trimEnd());
    }
    return { return_code: bytes[0], how_ended: bytes[1], cursor_position: word(2), cursor_shape: word(4),
             screen: Buffer.from(bytes.subarray(8)), rows };
}

// The body as the printer gets it: after the title's NUL up to the body's
// NUL, code pairs left out, each LF followed by CR.
function printed_body(image) {
    const HEADER_BYTES = 7, CODE_COLOR = 0x02, LF = 0x0a, CR = 0x0d;
    let p = image.indexOf(0, HEADER_BYTES) + 1;
    const out = [];
    for (let b; (b = image[p]) !== 0; ++p) {
        if (b <= CODE_COLOR) { ++p; continue; }
        out.push(b);
        if (b === LF) out.push(CR);
    }
    return Buffer.from(out);
}

async function main() {
    const [exe, snap, image] = process.argv.slice(2);
    if (!image) throw new Error("usage: node test_dosbox_x.js INTRO.EXE SNAP.COM intro.img");
    let emulators;
    try {
        require("emulators");
        emulators = global.emulators;
    } catch (e) {
        throw new Error("the npm package emulators is missing: run `npm ci` in tests/ (scripts/setup.sh does)");
    }
    emulators.pathPrefix = path.dirname(require.resolve("emulators")) + "/";
    const ci = await emulators.dosboxXNode([
        { dosboxConf: DOSBOX_CONF, jsdosConf: { version: "8" } },
        { path: "INTRO.EXE", contents: new Uint8Array(fs.readFileSync(exe)) },
        { path: "SNAP.COM", contents: new Uint8Array(fs.readFileSync(snap)) },
    ]);
    try {
        let frame = null, width = 0, height = 0;
        ci.events().onFrame((rgb) => {
            if (!rgb) return;
            frame = Buffer.from(rgb);
            width = ci.width();
            height = ci.height();
        });
        // The bottom twenty-fifth of the frame: the status row.
        const status_row = () => (frame ? frame.subarray((height - height / 25) * width * 3) : Buffer.alloc(0));
        const status_row_lit = () => {
            const row = status_row();
            let lit = 0;
            for (let i = 0; i < row.length; i += 3) lit += (row[i] | row[i + 1] | row[i + 2]) !== 0;
            return row.length ? lit / (row.length / 3) : 0;
        };
        const files = async () => JSON.stringify(await ci.fsTree());
        const press = async (...keys) => {
            for (const k of keys) { ci.sendKeyEvent(k, true); await sleep(100); }
            for (const k of keys.slice().reverse()) { ci.sendKeyEvent(k, false); await sleep(100); }
        };
        // Presses keys, then waits until the status row differs from `row`
        // (`changed`) or shows it again.
        const press_and_see = async (what, keys, row, changed) => {
            await press(...keys);
            await wait_for(what, () => status_row().equals(row) !== changed);
        };
        // Presses keys again and again until `done`: keys typed while the
        // viewer prints are dropped.
        const press_until = async (what, keys, done) => {
            const end = Date.now() + DEADLINE_MS;
            while (!(await done())) {
                if (Date.now() > end) throw new Error("gave up waiting: " + what);
                await press(...keys);
                await sleep(500);
            }
        };
        const expected = printed_body(fs.readFileSync(image));

        // The viewer is up when its title bar fills the status row, which
        // the DOS screen leaves dark.
        await wait_for("the title bar", () => status_row_lit() > 0.5);
        const title = Buffer.from(status_row());

        await press(KEY.PAGE_DOWN);
        await press(KEY.P);
        await press_until("the search prompt after printing", [KEY.S], () => !status_row().equals(title));
        await press(KEY.CTRL, KEY.C);
        await press(KEY.CTRL, KEY.PAUSE);
        for (const c of "TERMS") await press(c.charCodeAt(0));
        await press_and_see("the title bar after the search", [KEY.ENTER], title, false);
        await press(KEY.CTRL, KEY.C);
        await press(KEY.CTRL, KEY.PAUSE);
        await press_until("the program's end and the second SNAP", [KEY.ESC],
                          async () => (await files()).includes("AFTER.BIN"));
        await wait_for("the batch line and the last SNAP", async () => (await files()).includes("LAST.BIN"));

        const before = snapshot(await ci.fsReadFile("BEFORE.BIN"));
        const after = snapshot(await ci.fsReadFile("AFTER.BIN"));
        const last = snapshot(await ci.fsReadFile("LAST.BIN"));
        assert.equal(after.return_code, 0, "errorlevel");
        assert.equal(after.how_ended, 0, "a normal exit, not a break or a critical error");
        assert.ok(after.screen.equals(before.screen), "the DOS screen as it was");
        assert.equal(after.cursor_position, before.cursor_position, "cursor position");
        assert.equal(after.cursor_shape, before.cursor_shape, "cursor shape");
        const shown = last.rows.filter((r) => r !== "");
        assert.equal(shown[shown.length - 1], "EL0", "the batch line after the program ran whole");
        assert.ok(!shown.includes("^C"), "no break reached the shell:\n" + shown.join("\n"));

        const capture = JSON.parse(await files()).nodes.find((n) => n.name === "capture");
        assert.ok(capture && capture.nodes.length === 1, "one printer file in capture/");
        const printed = Buffer.from(await ci.fsReadFile("capture/" + capture.nodes[0].name));
        assert.ok(printed.equals(expected),
                  `the printer's ${printed.length} bytes are the body's ${expected.length} without codes, LF CR`);
    } finally {
        await Promise.race([ci.exit(), sleep(5000)]);
    }
}

main().then(
    () => { console.log("DOSBox-X: INTRO.EXE ran, printed and left nothing pending"); process.exit(0); },
    (e) => { console.error("DOSBox-X: " + (e && e.stack ? e.stack : e)); process.exit(1); });
