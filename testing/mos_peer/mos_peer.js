// A newsroom-side MOS peer for the console's link tests, built on the @mos-connection/connector
// package. It serves the console's outgoing connection on its upper port (reported on start),
// connects to the console's listening port, and is driven by JSON lines on stdin; everything it
// sees is reported as JSON lines on stdout.
//
//   node mos_peer.js --ncs-id NCS --console-id CONSOLE --upper-port U --console-port P
//                    --closed-port C
//
// Commands: {"cmd":"create","ro":RO}, {"cmd":"insert","ro":ID,"before":STORY,"stories":[S]},
// {"cmd":"move","ro":ID,"before":STORY,"stories":[ID]}, {"cmd":"delete_stories","ro":ID,
// "stories":[ID]}, {"cmd":"story_send","ro":ID,"story":ID}, {"cmd":"delete_ro","ro":ID},
// {"cmd":"quit"}. RO is {"id","slug","stories":[{"id","slug","items":[{"id","slug"}]}]}.
'use strict'

const readline = require('readline')
const connector = require('@mos-connection/connector')
// The console speaks on one port in both directions; the package would also open a lower-port
// connection and hold the link down until that port answered heartbeats. The pinned version's
// connection class is reached into so that no lower-port client is made.
const { NCSServerConnection } = require('@mos-connection/connector/dist/connection/NCSServerConnection')

function arg(name) {
  const i = process.argv.indexOf(name)
  return i >= 0 ? process.argv[i + 1] : undefined
}

function report(event) {
  process.stdout.write(JSON.stringify(event) + '\n')
}

const ncsId = arg('--ncs-id')
const consoleId = arg('--console-id')
const consolePort = Number(arg('--console-port'))
const closedPort = Number(arg('--closed-port'))
const upperPort = Number(arg('--upper-port') || 0)

const createClient = NCSServerConnection.prototype.createClient
NCSServerConnection.prototype.createClient = function (clientID, port, description, useHeartbeats) {
  if (description === 'lower') return
  return createClient.call(this, clientID, port, description, useHeartbeats)
}

const mos = new connector.MosConnection({
  mosID: ncsId,
  acceptsConnections: true,
  isNCS: true,
  strict: false,
  profiles: { 0: true, 1: true, 2: true, 4: true },
  ports: { lower: 0, upper: upperPort, query: 0 },
})
mos.on('error', (e) => report({ event: 'error', text: String(e) }))
mos.on('warning', (e) => report({ event: 'warning', text: String(e) }))

const s = (text) => mos.mosTypes.mosString128.create(text)
const runningOrders = new Map()

function toRunningOrder(ro) {
  return {
    ID: s(ro.id),
    Slug: s(ro.slug),
    Stories: ro.stories.map(toStory),
  }
}

function toStory(story) {
  return {
    ID: s(story.id),
    Slug: s(story.slug || story.id),
    Items: (story.items || []).map((item) => ({
      ID: s(item.id),
      Slug: s(item.slug),
      ObjectID: s('OBJ-' + item.id),
      MOSID: consoleId,
    })),
  }
}

async function run(device, command) {
  const ro = runningOrders.get(command.ro)
  switch (command.cmd) {
    case 'create':
      runningOrders.set(command.ro.id, JSON.parse(JSON.stringify(command.ro)))
      return device.sendCreateRunningOrder(toRunningOrder(command.ro))
    case 'insert': {
      const at = ro.stories.findIndex((x) => x.id === command.before)
      ro.stories.splice(at < 0 ? ro.stories.length : at, 0, ...command.stories)
      return device.sendROInsertStories(
        { RunningOrderID: s(command.ro), StoryID: s(command.before) },
        command.stories.map(toStory))
    }
    case 'move': {
      const moved = ro.stories.filter((x) => command.stories.includes(x.id))
      ro.stories = ro.stories.filter((x) => !command.stories.includes(x.id))
      const at = ro.stories.findIndex((x) => x.id === command.before)
      ro.stories.splice(at < 0 ? ro.stories.length : at, 0, ...moved)
      return device.sendROMoveStories(
        { RunningOrderID: s(command.ro), StoryID: s(command.before) }, command.stories.map(s))
    }
    case 'delete_stories':
      ro.stories = ro.stories.filter((x) => !command.stories.includes(x.id))
      return device.sendRODeleteStories({ RunningOrderID: s(command.ro) }, command.stories.map(s))
    case 'story_send':
      return device.sendRunningOrderStory({
        ID: s(command.story),
        RunningOrderId: s(command.ro),
        Slug: s(command.story),
        Body: [],
      })
    case 'delete_ro':
      runningOrders.delete(command.ro)
      return device.sendDeleteRunningOrder(s(command.ro))
    default:
      throw new Error('unknown command ' + command.cmd)
  }
}

async function main() {
  await mos.init()
  report({ event: 'listening', upper: mos._upperSocketServer._socketServer.address().port })

  const device = await mos.connect({
    primary: {
      id: consoleId,
      host: '127.0.0.1',
      ports: { lower: closedPort, upper: consolePort, query: closedPort },
      dontUseQueryPort: true,
      timeout: 2000,
    },
  })
  device.onConnectionChange((status) => report({ event: 'connection', connected: status.PrimaryConnected }))
  device.onRequestRunningOrder(async (roId) => {
    report({ event: 'roReq', ro: mos.mosTypes.mosString128.stringify(roId) })
    const ro = runningOrders.get(mos.mosTypes.mosString128.stringify(roId))
    return ro ? toRunningOrder(ro) : null
  })

  const lines = readline.createInterface({ input: process.stdin })
  for await (const line of lines) {
    if (!line.trim()) continue
    const command = JSON.parse(line)
    if (command.cmd === 'quit') break
    try {
      const ack = await run(device, command)
      report({
        event: 'ack',
        cmd: command.cmd,
        ro: ack && ack.ID ? mos.mosTypes.mosString128.stringify(ack.ID) : '',
        status: ack && ack.Status ? mos.mosTypes.mosString128.stringify(ack.Status) : '',
      })
    } catch (e) {
      report({ event: 'failed', cmd: command.cmd, text: String(e) })
    }
  }
  await mos.dispose()
  process.exit(0)
}

main().catch((e) => {
  report({ event: 'fatal', text: String(e && e.stack ? e.stack : e) })
  process.exit(1)
})
