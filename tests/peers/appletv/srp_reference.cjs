'use strict';
// SRP-6a values of fast-srp-hap's HomeKit parameters for a given client and
// server secret: node srp_reference.cjs '{"a":hex,"b":hex,"salt":hex,"pin":text}'
const { SRP, SrpClient, SrpServer } = require('fast-srp-hap');

const req = JSON.parse(process.argv[2]);
const identity = Buffer.from('Pair-Setup');
const salt = Buffer.from(req.salt, 'hex');
const server = new SrpServer(SRP.params.hap, salt, identity, Buffer.from(req.pin), Buffer.from(req.b, 'hex'));
const client = new SrpClient(SRP.params.hap, salt, identity, Buffer.from(req.pin), Buffer.from(req.a, 'hex'));
const B = server.computeB();
const A = client.computeA();
client.setB(B);
server.setA(A);
const M1 = client.computeM1();
server.checkM1(M1);
const M2 = server.computeM2();
client.checkM2(M2);
process.stdout.write(JSON.stringify({
  A: A.toString('hex'), B: B.toString('hex'), S: client._S.toString('hex'),
  K: client.computeK().toString('hex'), M1: M1.toString('hex'), M2: M2.toString('hex'),
}) + '\n');
