// The player's language in the page: a new save plays in the first of the browser's languages
// the game has an edition of (English for any en*, Traditional Chinese for zh-Hant, zh-TW, zh-HK
// and zh-MO), English when it has none of them, and the page's lang follows the game; a scripted
// play takes lang= from the address.
//
//   node language.mjs [--game DIR]
import {launchChromium} from './browser.mjs';
import {fail, phonePage, serveGame} from './game_page.mjs';

const cases = [
  {languages: ['en-US', 'zh-TW'], want: 'en'},
  {languages: ['zh-TW', 'en'], want: 'zh-Hant'},
  {languages: ['zh-Hant-HK'], want: 'zh-Hant'},
  {languages: ['fr-FR', 'zh-MO'], want: 'zh-Hant'},
  {languages: ['zh-CN', 'fr'], want: 'en'},
];

// The language the game says it plays in, and the page's lang then.
async function played(page, address) {
  await page.goto(address);
  await page.waitForFunction(() => window.tmitterLanguage !== undefined, {timeout: 300000});
  const {language, lang} = await page.evaluate(() => ({language: window.tmitterLanguage, lang: document.documentElement.lang}));
  if (lang !== language) fail(`the page's lang ${lang} did not follow the game's ${language}`);
  return language;
}

async function main() {
  const {server, base} = await serveGame();
  const browser = await launchChromium();
  try {
    for (const [i, c] of cases.entries()) {
      const page = await phonePage(browser);
      await page.evaluateOnNewDocument((l) => Object.defineProperty(navigator, 'languages', {get: () => l}), c.languages);
      const got = await played(page, `${base}?save=language-${i}-${process.pid}`);
      if (got !== c.want) fail(`${c.languages.join(',')}: the game plays in ${got}, not ${c.want}`);
      await page.close();
    }
    // A scripted play in English on a Chinese browser, by the address.
    const page = await phonePage(browser);
    await page.evaluateOnNewDocument(() => Object.defineProperty(navigator, 'languages', {get: () => ['zh-TW']}));
    const query = new URLSearchParams({script: '/tests/web/scripts/language_en.tms', lang: 'en', save: 'language-lang-' + process.pid});
    const exit = new Promise((resolve) => page.on('console', (m) => {
      const got = /^script exit (\d+)$/.exec(m.text());
      if (got) resolve(Number(got[1]));
    }));
    if ((await played(page, base + '?' + query.toString())) !== 'en') fail('lang=en did not play in English');
    if ((await exit) !== 0) fail('the scripted play in English failed');
    console.log('language: all checks passed');
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => process.exit(0), (e) => { console.error(e.message); process.exit(1); });
