'use strict';
// S7comm test server for the PLC check tests, on 127.0.0.1 only. Prints one JSON line with its ports, then
// serves until its standard input closes (the test that started it ended) or it gets SIGTERM.
//   port:     an S7 server with a few data blocks and areas, PDU size held to 240 so long reads are split
//   busyPort: an S7 server that takes one client and already has it, so it turns every connection away
//   junkPort: a TCP server that answers anything with bytes that are not ISO-on-TCP
const net = require('net');
const snap7 = require('node-snap7');

const Param_LocalPort = 1;
const Param_PDURequest = 10;
const Param_MaxClients = 11;

function freePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer();
        probe.once('error', reject);
        probe.listen(0, '127.0.0.1', () => {
            const port = probe.address().port;
            probe.close(() => resolve(port));
        });
    });
}

// Another process may take the free port before the server binds it: try a few.
async function startServer(server) {
    for (let attempt = 0; attempt < 10; ++attempt) {
        const port = await freePort();
        if (!server.SetParam(Param_LocalPort, port))
            throw new Error('cannot set the port');
        if (server.StartTo('127.0.0.1'))
            return port;
    }
    throw new Error('no free port for the S7 server');
}

function area(size, fill) {
    const b = Buffer.alloc(size);
    fill(b);
    return b;
}

async function main() {
    const server = new snap7.S7Server();
    server.SetParam(Param_PDURequest, 240);
    server.RegisterArea(server.srvAreaDB, 1, area(16, (b) => { b[2] = 0x08; }));
    server.RegisterArea(server.srvAreaDB, 5, area(64, (b) => {
        b.writeUInt16BE(500, 20);
        b.writeFloatBE(21.5, 30);
        b[40] = 0x41;
        b.writeInt32BE(-70000, 44);
    }));
    server.RegisterArea(server.srvAreaDB, 7, area(300, (b) => {
        for (let i = 0; i < b.length; ++i)
            b[i] = 0x41 + (i % 26);
    }));
    server.RegisterArea(server.srvAreaMK, area(32, (b) => {
        b[10] = 42;
        b.writeInt16BE(-2, 12);
    }));
    server.RegisterArea(server.srvAreaPE, area(8, (b) => { b.writeUInt16BE(0x1234, 4); }));
    server.RegisterArea(server.srvAreaPA, area(8, (b) => { b[0] = 7; }));
    const port = await startServer(server);

    const busy = new snap7.S7Server();
    busy.SetParam(Param_MaxClients, 1);
    busy.RegisterArea(busy.srvAreaMK, Buffer.alloc(8));
    const busyPort = await startServer(busy);
    const holder = new snap7.S7Client();
    holder.SetConnectionParams('127.0.0.1', 0x0100, 0x0101);
    holder.SetParam(holder.RemotePort, busyPort);
    if (!holder.Connect())
        throw new Error('cannot take the busy server\'s one connection');

    const junk = net.createServer((socket) => {
        socket.on('data', () => socket.end(Buffer.from('HTTP/1.0 400 Bad Request\r\n\r\n')));
        socket.on('error', () => {});
    });
    await new Promise((resolve) => junk.listen(0, '127.0.0.1', resolve));
    const junkPort = junk.address().port;

    const stop = () => {
        holder.Disconnect();
        busy.Stop();
        server.Stop();
        junk.close();
        process.exit(0);
    };
    process.on('SIGTERM', stop);
    process.stdin.on('end', stop);
    process.stdin.on('error', stop);
    process.stdin.resume();
    process.stdout.write(JSON.stringify({port, busyPort, junkPort}) + '\n');
}

main().catch((e) => {
    process.stderr.write('s7 test server: ' + e.message + '\n');
    process.exit(1);
});
